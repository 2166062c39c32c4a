import QtQuick
import Kelo.Ui

// The About pane: the symbol, the name, the version line and what Kelo does.
Item {
    objectName: "aboutPane"
    Column {
        anchors.centerIn: parent
        spacing: 14
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 48
            height: 48
            sourceSize: Qt.size(96, 96)
            source: "qrc:/kelo/settings/icons/rectangle.split.2x1.svg"
        }
        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 3
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Kelo"
                font.pixelSize: 20
                font.weight: Font.DemiBold
                color: PanelColors.label
            }
            Text {
                objectName: "versionLine"
                anchors.horizontalCenter: parent.horizontalCenter
                text: aboutView.versionText
                font.pixelSize: 11
                color: PanelColors.secondaryLabel
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            text: "Window management, clipboard history and system\nmonitoring — right from your menu bar."
            font.pixelSize: 12
            color: PanelColors.secondaryLabel
        }
    }
}
