import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Layouts
import Kelo.Ui
import Kelo.Settings

// The Clipboard pane: recording on or off, how many unpinned entries to keep,
// and clearing the history after a confirmation.
SettingsForm {
    id: pane
    objectName: "clipboardPane"
    required property ClipboardSettingsView view

    SettingsSection {
        title: "History"
        SettingsToggleRow {
            objectName: "recordClipboard"
            first: true
            label: "Record clipboard history"
            checked: pane.view.enabled
            onToggled: on => pane.view.enabled = on
        }
        SettingsSliderRow {
            objectName: "keepUpTo"
            label: "Keep up to"
            from: 50
            to: 1000
            stepSize: 50
            valueWidth: 68
            sliderEnabled: pane.view.enabled
            value: pane.view.limit
            valueText: pane.view.limitText
            onMoved: v => pane.view.limit = v
        }
        SettingsFootnote {
            text: "Pinned items are always kept. Content that a password manager marks as confidential is never recorded."
        }
    }

    SettingsSection {
        title: "Data"
        Item {
            Layout.fillWidth: true
            implicitHeight: 40
            Button {
                objectName: "clearHistory"
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                focusPolicy: Qt.NoFocus
                text: "Clear History…"
                onClicked: pane.view.confirmClear = true
            }
        }
        SettingsFootnote {
            visible: pane.view.clearFailed
            text: "The history could not be cleared."
            color: "#d33b2f"
        }
    }

    Dialog {
        id: confirm
        objectName: "clearConfirmation"
        parent: pane
        anchors.centerIn: parent
        width: 320
        padding: 16
        topPadding: 8
        modal: true
        visible: pane.view.confirmClear
        title: "Clear clipboard history?"
        onClosed: pane.view.confirmClear = false
        header: Text {
            text: confirm.title
            padding: 16
            bottomPadding: 0
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: PanelColors.label
        }
        contentItem: Text {
            text: "Pinned items are kept."
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: PanelColors.secondaryLabel
        }
        footer: DialogButtonBox {
            Button {
                text: "Cancel"
                DialogButtonBox.buttonRole: Dialog.RejectRole
            }
            Button {
                objectName: "confirmClear"
                text: "Clear History"
                palette.buttonText: "#d33b2f"
                DialogButtonBox.buttonRole: Dialog.DestructiveRole
                onClicked: { pane.view.clearHistory(); confirm.close() }
            }
        }
    }
}
