import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Layouts
import Kelo.Ui
import Kelo.Settings

// The Shortcuts pane: every action with its key combination. A click on a key
// button records a new one; Escape alone cancels. A warning stays at the pane's
// foot, where it is seen without scrolling away from the row being recorded.
Item {
    id: pane
    objectName: "shortcutsPane"
    required property ShortcutsSettingsView view

    component ShortcutRow: SettingsRow {
        id: row
        required property var modelData
        required property int index
        // The pane's logic, the same for every row.
        required property ShortcutsSettingsView view
        // The widest key text of the pane: every key button fits it, so the
        // buttons line up and none cuts its text.
        required property real keyTextWidth
        readonly property bool recording: row.view.recording === row.modelData.action
        objectName: "shortcut-" + row.modelData.title
        first: row.index === 0
        label: row.modelData.title
        note: row.modelData.heldBy

        Button {
            id: keys
            objectName: row.objectName + "-keys"
            // The text, its padding and some room on either side.
            width: Math.max(76, Math.ceil(row.keyTextWidth) + keys.leftPadding + keys.rightPadding + 8)
            height: 24
            focusPolicy: Qt.NoFocus
            // A screen reader reads the keys (the button's text) and the action they do.
            Accessible.description: row.label
            text: row.recording ? "Press keys…" : row.modelData.keys
            // As the pane's key texts, which measure the widest.
            font.pixelSize: 11
            font.weight: Font.Medium
            font.family: "DejaVu Sans Mono"
            palette.buttonText: row.recording ? PanelColors.accent : PanelColors.label
            onClicked: row.view.toggleRecording(row.modelData.action)
        }
        // The slot stays when the button hides, so the key buttons line up.
        Item {
            width: 18
            height: 24
            SettingsIcon {
                objectName: row.objectName + "-reset"
                anchors.centerIn: parent
                visible: !row.modelData.isDefault
                name: "arrow.counterclockwise"
                width: 14
                height: 14
                opacity: resetArea.containsMouse ? 1.0 : 0.75
                MouseArea {
                    id: resetArea
                    anchors.fill: parent
                    anchors.margins: -3
                    hoverEnabled: true
                    onClicked: row.view.resetToDefault(row.modelData.action)
                }
                ToolTip.visible: resetArea.containsMouse
                ToolTip.delay: 600
                ToolTip.text: "Reset to default"
            }
        }
    }

    // The widest text a key button can show now: each row's keys, and the
    // recording's (a binding over the texts, with no layout pass to wait for).
    readonly property real keyTextWidth: {
        let widest = 0;
        for (let i = 0; i < keyTexts.children.length; ++i)
            widest = Math.max(widest, keyTexts.children[i].implicitWidth);
        return widest;
    }
    component KeyText: Text {
        font.pixelSize: 11
        font.weight: Font.Medium
        font.family: "DejaVu Sans Mono"
    }
    Item {
        id: keyTexts
        visible: false
        Repeater {
            model: pane.view.globalRows
            KeyText { required property var modelData; text: modelData.keys } // qmllint disable unqualified
        }
        Repeater {
            model: pane.view.snapRows
            KeyText { required property var modelData; text: modelData.keys } // qmllint disable unqualified
        }
        Repeater {
            model: pane.view.resizeStepRows
            KeyText { required property var modelData; text: modelData.keys } // qmllint disable unqualified
        }
        KeyText {
            text: "Press keys…"
        }
    }

    // Each row takes the pane's logic from the pane; Qt 6.4's linter does not find
    // the pane's id from inside a delegate (the engine does), so those lines are
    // left out of its check.
    SettingsForm {
        id: form
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: notice.visible ? notice.top : parent.bottom

    SettingsSection {
        title: "Global"
        Repeater { model: pane.view.globalRows; ShortcutRow { view: pane.view; keyTextWidth: pane.keyTextWidth } } // qmllint disable unqualified
    }
    SettingsSection {
        title: "Window Snapping"
        Repeater { model: pane.view.snapRows; ShortcutRow { view: pane.view; keyTextWidth: pane.keyTextWidth } } // qmllint disable unqualified
    }
    SettingsSection {
        title: "Resize Steps"
        Repeater { model: pane.view.resizeStepRows; ShortcutRow { view: pane.view; keyTextWidth: pane.keyTextWidth } } // qmllint disable unqualified
        SettingsFootnote {
            text: "Steps the focused window between preset sizes (90/70/50/30% of the screen), centered on the screen."
        }
    }
    SettingsSection {
        Item {
            Layout.fillWidth: true
            implicitHeight: 40
            Button {
                objectName: "restoreDefaults"
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                focusPolicy: Qt.NoFocus
                text: "Restore Defaults"
                onClicked: pane.view.restoreDefaults()
            }
        }
        SettingsFootnote {
            text: "Click a shortcut, then press the new key combination. Esc cancels."
        }
    }
    }

    Rectangle {
        id: notice
        objectName: "shortcutNotice"
        visible: pane.view.notice !== ""
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: noticeText.implicitHeight + 20
        color: Qt.rgba(0.91, 0.53, 0.05, 0.10)
        Rectangle {
            width: parent.width
            height: 1
            color: PanelColors.cardStroke
        }
        SettingsIcon {
            id: noticeIcon
            name: "exclamationmark.triangle"
            x: 24
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            id: noticeText
            anchors.left: noticeIcon.right
            anchors.leftMargin: 8
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            text: pane.view.notice
            Accessible.role: Accessible.AlertMessage
            Accessible.name: noticeText.text
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: "#c76f00"
        }
    }
}
