import QtQuick
import QtQuick.Layouts

// A footer chip: a symbol and a short text on a capsule card. Given less
// width than its text needs, the text is cut with an ellipsis.
Rectangle {
    id: chip
    property string icon
    property string text
    implicitWidth: 9 + 9 + 5 + label.implicitWidth + 9
    implicitHeight: label.implicitHeight + 10
    Layout.minimumWidth: 9 + 9 + 5 + 24 + 9
    Layout.preferredWidth: implicitWidth
    Layout.maximumWidth: implicitWidth
    radius: height / 2
    color: DashboardColors.tileFill
    border.width: 0.5
    border.color: DashboardColors.tileStroke

    Symbol {
        x: 9
        anchors.verticalCenter: parent.verticalCenter
        name: chip.icon
        size: 9
    }
    Text {
        id: label
        objectName: "chipText"
        x: 9 + 9 + 5
        width: chip.width - x - 9
        anchors.verticalCenter: parent.verticalCenter
        text: chip.text
        font.pixelSize: 10
        font.family: "monospace"
        color: DashboardColors.secondaryLabel
        elide: Text.ElideRight
    }
}
