import QtQuick

// A key cap and its label, for panel footers: [esc] Close.
Row {
    id: hint
    property string key: ""
    property string label: ""
    spacing: 4

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: cap.implicitWidth + 10
        height: cap.implicitHeight + 4
        radius: 4
        color: PanelColors.hintFill
        Text {
            id: cap
            anchors.centerIn: parent
            text: hint.key
            font.pixelSize: 10
            font.weight: Font.Medium
            font.family: "monospace"
            color: PanelColors.label
        }
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: hint.label
        font.pixelSize: 10
        color: PanelColors.secondaryLabel
    }
}
