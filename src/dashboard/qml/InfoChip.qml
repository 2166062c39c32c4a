import QtQuick
import QtQuick.Layouts

// A footer chip: a symbol and a short text on a capsule card. Given less
// width than its text needs, the text is cut with an ellipsis, unless the owner
// sets `shownText`: its own cut of the text for `textWidth` in `textFont`.
Rectangle {
    id: chip
    property string icon
    property string text
    property string shownText: chip.text
    readonly property font textFont: label.font
    readonly property real textWidth: Math.max(0, width - 9 - 9 - 5 - 9)

    implicitWidth: 9 + 9 + 5 + Math.ceil(whole.advanceWidth) + 9
    implicitHeight: label.implicitHeight + 10
    Layout.minimumWidth: 9 + 9 + 5 + 24 + 9
    Layout.preferredWidth: implicitWidth
    Layout.maximumWidth: implicitWidth
    radius: height / 2
    color: DashboardColors.tileFill
    border.width: 0.5
    border.color: DashboardColors.tileStroke

    // The whole text's width, whatever the label shows of it.
    TextMetrics {
        id: whole
        font: label.font
        text: chip.text
    }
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
        width: chip.textWidth
        anchors.verticalCenter: parent.verticalCenter
        text: chip.shownText
        font.pixelSize: 10
        font.family: "monospace"
        color: DashboardColors.secondaryLabel
        elide: Text.ElideRight
    }
}
