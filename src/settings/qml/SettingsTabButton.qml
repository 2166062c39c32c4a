import QtQuick
import Kelo.Ui

// One tab of the settings window: its symbol over its label.
Rectangle {
    id: tab
    property string label
    property string icon
    property bool selected: false
    signal clicked()

    width: 72
    height: 48
    radius: 6
    // To a screen reader: a tab by its label, the current one selected.
    Accessible.role: Accessible.PageTab
    Accessible.name: label
    Accessible.selected: selected
    Accessible.onPressAction: tab.clicked()

    color: selected ? PanelColors.hintFill : (area.containsMouse ? PanelColors.fieldFill
                                                                 : "transparent")

    Image {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 5
        width: 22
        height: 22
        sourceSize.width: 44
        sourceSize.height: 44
        source: Qt.resolvedUrl("icons/" + tab.icon + ".svg")
        opacity: tab.selected ? 1.0 : 0.8
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 29
        text: tab.label
        font.pixelSize: 11
        color: tab.selected ? PanelColors.accent : PanelColors.label
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: tab.clicked()
    }
}
