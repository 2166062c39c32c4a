import QtQuick
import Kelo.Ui
import Kelo.Settings

// The About pane: the symbol, the name, the version line and what Kelo does.
Item {
    id: pane
    objectName: "aboutPane"
    required property AboutSettingsView view
    Column {
        anchors.centerIn: parent
        spacing: 14
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 48
            height: 48
            sourceSize.width: 96
            sourceSize.height: 96
            source: Qt.resolvedUrl("icons/rectangle.split.2x1.svg")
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
                text: pane.view.versionText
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
