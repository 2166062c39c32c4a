import QtQuick
import QtQuick.Controls.Basic
import Kelo.Ui

// The notice of a missing permission: title, message, "Later" (Escape) and
// "Open System Settings" (Return, the default). Where there is no settings page
// to open, the one button is "OK", which closes the notice (Return or Escape).
// Dragging the background moves it.
// With a compositing manager the window leaves room around the card for its
// shadow; without one transparent pixels would draw black, so the window is then
// just the card.
Item {
    id: notice
    property string title: ""
    property string message: ""
    property bool translucent: true
    property bool opensSettings: true
    signal openSettings()
    signal dismiss()

    readonly property real margin: card.shadowMargin
    implicitWidth: card.width + 2 * margin
    implicitHeight: card.height + 2 * margin
    focus: true

    Keys.onReturnPressed: notice.openSettings()
    Keys.onEnterPressed: notice.openSettings()
    Keys.onEscapePressed: notice.dismiss()

    PanelCard {
        id: card
        objectName: "noticeCard"
        x: notice.margin
        y: notice.margin
        width: 340
        height: column.implicitHeight + 36
        shadow: notice.translucent

        DragHandler {
            target: null
            onActiveChanged: if (active) notice.Window.window.startSystemMove()
        }

        // A plain Column: a Layout sizes wrapped text by its one-line height.
        Column {
            id: column
            x: 18
            y: 18
            width: 340 - 36
            spacing: 14

            Text {
                objectName: "noticeTitle"
                width: parent.width
                text: notice.title
                font.pixelSize: 15 // 14.5 pt; pixel sizes are whole
                font.weight: Font.DemiBold
                color: PanelColors.label
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "noticeMessage"
                width: parent.width
                text: notice.message
                font.pixelSize: 12
                color: PanelColors.secondaryLabel
                wrapMode: Text.Wrap
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                Button {
                    objectName: "laterButton"
                    visible: notice.opensSettings
                    text: "Later"
                    onClicked: notice.dismiss()
                }
                Button {
                    objectName: "openSettingsButton"
                    text: notice.opensSettings ? "Open System Settings" : "OK"
                    highlighted: true
                    onClicked: notice.openSettings()
                }
            }
        }
    }
}
