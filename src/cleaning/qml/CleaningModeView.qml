import QtQuick
import Kelo.Cleaning

// One veil of cleaning mode: a dark sheet over the whole screen with the
// countdown ring, the title, the hint, the "Unlock Now" button and the
// reminder of the emergency chord. Its only control is the button.
Item {
    id: root
    required property CleaningModeController controller
    required property CleaningPanelWindow panel

    // The dark scheme's foreground levels.
    readonly property color secondaryStyle: Qt.rgba(1, 1, 1, 0.62)
    readonly property color tertiaryStyle: Qt.rgba(1, 1, 1, 0.38)
    readonly property SystemPalette palette: SystemPalette { colorGroup: SystemPalette.Active }

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.88)
    }

    // Every click lands on the veil: nothing behind it can be reached.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
    }

    Column {
        anchors.centerIn: parent
        spacing: 28

        CountdownRing {
            anchors.horizontalCenter: parent.horizontalCenter
            progress: root.controller.progress
            remaining: root.controller.remaining
            accent: root.palette.highlight
            symbolColor: root.secondaryStyle
            pulsing: root.panel.shown
        }

        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 6
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Keyboard Locked"
                font.pixelSize: 22
                font.weight: Font.DemiBold
                color: "white"
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Wipe away — every key press is ignored."
                font.pixelSize: 13
                color: root.secondaryStyle
            }
        }

        UnlockButton {
            objectName: "unlockButton"
            anchors.horizontalCenter: parent.horizontalCenter
            onClicked: root.controller.stop()
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.controller.emergencyHint
            font.pixelSize: 11
            font.family: "monospace"
            color: root.tertiaryStyle
        }
    }
}
