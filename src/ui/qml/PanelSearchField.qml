import QtQuick
import QtQuick.Layouts

// A rounded search field with an icon. The caller owns `text` and `focused`;
// a click anywhere on the field puts the cursor into it. `icon` names one of the
// look's own symbols; a panel with a symbol of its own sets `iconSource`.
Rectangle {
    id: field
    property string icon: "magnifyingglass"
    property url iconSource: Qt.resolvedUrl("icons/" + icon + ".svg")
    property string placeholder: ""
    property alias text: input.text
    property bool focused: false
    readonly property alias input: input

    implicitHeight: row.implicitHeight + 24
    implicitWidth: 240
    radius: 12
    color: PanelColors.fieldFill

    onFocusedChanged: if (focused) input.forceActiveFocus()

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.IBeamCursor
        onPressed: field.focused = true
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        spacing: 10

        Image {
            source: field.iconSource
            sourceSize.width: 16
            sourceSize.height: 16
            Layout.alignment: Qt.AlignVCenter
        }

        Item {
            Layout.fillWidth: true
            implicitHeight: input.implicitHeight
            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: input.text.length === 0
                text: field.placeholder
                font.pixelSize: 15
                color: PanelColors.tertiaryLabel
            }
            TextInput {
                id: input
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                font.pixelSize: 15
                color: PanelColors.label
                selectByMouse: true
                clip: true
                onActiveFocusChanged: if (!activeFocus) field.focused = false
            }
        }
    }
}
