import QtQuick
import Kelo.Settings

// The General pane: launch at login, the window gap, the drag features and the
// keyboard lock's duration. Every control writes its setting at once.
SettingsForm {
    id: pane
    objectName: "generalPane"
    required property GeneralSettingsView view
    // A login entry added or removed elsewhere shows each time the pane comes back.
    onVisibleChanged: if (pane.visible) pane.view.refreshLaunchAtLogin()

    SettingsSection {
        title: "Startup"
        SettingsToggleRow {
            objectName: "launchAtLogin"
            first: true
            label: "Launch Kelo at login"
            checked: pane.view.launchAtLogin
            onToggled: on => pane.view.launchAtLogin = on
        }
    }

    SettingsSection {
        title: "Window Snapping"
        SettingsSliderRow {
            objectName: "windowGap"
            first: true
            label: "Window gap"
            from: 0
            to: 40
            stepSize: 1
            value: pane.view.edgeGap
            valueText: pane.view.gapText
            onMoved: v => pane.view.edgeGap = v
        }
        SettingsFootnote {
            text: "Padding around screen edges and between snapped windows."
        }
        SettingsToggleRow {
            objectName: "dragSnap"
            label: "Snap into available space while dragging (Super)"
            checked: pane.view.dragSnapEnabled
            onToggled: on => pane.view.dragSnapEnabled = on
        }
        SettingsToggleRow {
            objectName: "adjacentResize"
            label: "Resize adjacent windows together (Super)"
            checked: pane.view.adjacentResizeEnabled
            onToggled: on => pane.view.adjacentResizeEnabled = on
        }
        SettingsFootnote {
            text: "Hold Super while dragging or resizing a window to snap it into whatever space is left, or to resize snapped neighbors in lockstep. A searchable list of windows appears next to the cursor while dragging — type, use Tab/arrows, or just keep dragging to pick which one to align against."
        }
    }

    SettingsSection {
        title: "Keyboard Cleaning"
        SettingsSliderRow {
            objectName: "lockDuration"
            first: true
            label: "Lock duration"
            from: 15
            to: 300
            stepSize: 15
            value: pane.view.cleaningDuration
            valueText: pane.view.durationText
            onMoved: v => pane.view.cleaningDuration = v
        }
        SettingsFootnote {
            text: "Emergency unlock any time with Alt+Super+Esc."
        }
    }
}
