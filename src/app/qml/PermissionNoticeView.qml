import QtQuick
import QtQuick.Controls

// The notice of a missing permission: title, message, "Later" (Escape) and
// "Open System Settings" (Return, the default). Dragging the background moves it.
PanelCard {
    id: notice
    property string title: ""
    property string message: ""
    signal openSettings()
    signal dismiss()

    width: 340
    implicitWidth: 340
    implicitHeight: column.implicitHeight + 36
    focus: true

    Keys.onReturnPressed: notice.openSettings()
    Keys.onEnterPressed: notice.openSettings()
    Keys.onEscapePressed: notice.dismiss()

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
                text: "Later"
                onClicked: notice.dismiss()
            }
            Button {
                objectName: "openSettingsButton"
                text: "Open System Settings"
                highlighted: true
                onClicked: notice.openSettings()
            }
        }
    }
}
