import QtQuick
import QtQuick.Layouts
import Kelo.Ui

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

    readonly property var tabs: [
        { label: "General", icon: "gearshape" },
        { label: "Shortcuts", icon: "keyboard" },
        { label: "Clipboard", icon: "doc.on.clipboard" },
        { label: "About", icon: "info.circle" }
    ]

    // Leaving the Shortcuts pane ends a recording.
    onCurrentTabChanged: if (currentTab !== 1) shortcutsView.stopRecording()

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
                selected: root.currentTab === index
                onClicked: root.currentTab = index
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
        GeneralPane {}
        ShortcutsPane {}
        ClipboardPane {}
        AboutPane {}
    }
}
