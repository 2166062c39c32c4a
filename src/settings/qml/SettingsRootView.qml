import QtQuick
import QtQuick.Layouts
import Kelo.Ui
import Kelo.Settings

// The settings window's content: the four tabs over their panes. Nothing
// stores the tab: the window lives for the whole run, so it stays where the
// user left it, and a new window starts on General.
Rectangle {
    id: root
    objectName: "settingsRoot"
    width: 560
    height: 520
    color: PanelColors.palette.window

    property int currentTab: 0

    // The panes' logic, made and owned by the window.
    required property GeneralSettingsView generalView
    required property ShortcutsSettingsView shortcutsView
    required property ClipboardSettingsView clipboardView
    required property AboutSettingsView aboutView

    readonly property var tabs: [
        { label: "General", icon: "gearshape" },
        { label: "Shortcuts", icon: "keyboard" },
        { label: "Clipboard", icon: "doc.on.clipboard" },
        { label: "About", icon: "info.circle" }
    ]

    // Leaving the Shortcuts pane ends a recording.
    onCurrentTabChanged: if (root.currentTab !== 1) root.shortcutsView.stopRecording()

    Row {
        id: tabBar
        objectName: "settingsTabs"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 4
        height: 52
        spacing: 4
        Repeater {
            model: root.tabs
            SettingsTabButton {
                required property var modelData
                required property int index
                objectName: "tab-" + modelData.label
                label: modelData.label
                icon: modelData.icon
                // Qt 6.4's linter does not find the view's id from inside a
                // delegate (the engine does): these lines are left out of its check.
                selected: root.currentTab === index // qmllint disable unqualified
                onClicked: root.currentTab = index // qmllint disable unqualified
            }
        }
    }

    Rectangle {
        id: divider
        anchors.left: parent.left
        anchors.right: parent.right
        y: 56
        height: 1
        color: PanelColors.cardStroke
    }

    StackLayout {
        anchors.top: divider.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        currentIndex: root.currentTab
        GeneralPane { view: root.generalView }
        ShortcutsPane { view: root.shortcutsView }
        ClipboardPane { view: root.clipboardView }
        AboutPane { view: root.aboutView }
    }
}
