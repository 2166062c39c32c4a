import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import Kelo.Dashboard

// The dashboard: the header with the host, the tab picker, the selected tab's
// tiles over one sample, and the footer with uptime, system and buttons.
Rectangle {
    id: root
    objectName: "statusPopoverView"
    property StatusPopoverState view  // the tab, the texts, the actions
    property SystemMonitor monitor    // the live sample
    property MonitorControlService controls
    property WorkspacesTileState workspaces
    property InsightsTileModel insights

    // One sample for every tile of a redraw.
    readonly property var status: monitor ? monitor.status : null

    width: 380
    height: 600
    color: DashboardColors.background
    border.width: 0.5
    border.color: DashboardColors.tileStroke

    Shortcut {
        sequence: "Ctrl+Q"
        context: Qt.WindowShortcut
        onActivated: root.view.quit()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        // Header
        RowLayout {
            Layout.fillWidth: true
            Layout.bottomMargin: 2
            spacing: 11
            Shape {
                id: gaugeSymbol
                implicitWidth: 24
                implicitHeight: 22
                ShapePath {
                    strokeColor: DashboardColors.accent
                    strokeWidth: 2
                    fillColor: "transparent"
                    capStyle: ShapePath.RoundCap
                    PathAngleArc {
                        centerX: 12; centerY: 13; radiusX: 9.5; radiusY: 9.5
                        startAngle: 150; sweepAngle: 240
                    }
                }
                ShapePath {
                    strokeColor: DashboardColors.accent
                    strokeWidth: 2
                    capStyle: ShapePath.RoundCap
                    startX: 12; startY: 13
                    PathLine { x: 16.5; y: 7.5 }
                }
            }
            ColumnLayout {
                spacing: 1
                Text {
                    text: "System Status"
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    color: DashboardColors.label
                }
                Text {
                    objectName: "hostLine"
                    text: root.view ? root.view.hostName : ""
                    font.pixelSize: 12
                    color: DashboardColors.secondaryLabel
                }
            }
            Item { Layout.fillWidth: true }
        }

        SegmentedPicker {
            objectName: "tabPicker"
            Layout.fillWidth: true
            titles: root.view ? root.view.tabTitles : []
            currentIndex: root.view ? root.view.tabIndex : 0
            onPicked: function(index) { root.view.tabIndex = index }
        }

        Flickable {
            id: scroll
            objectName: "tabScroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: tabLoader.height + 4
            boundsBehavior: Flickable.StopAtBounds

            // The scroll position, shown while the tab is taller than the area.
            Rectangle {
                parent: scroll
                visible: scroll.contentHeight > scroll.height + 1
                x: scroll.width - 4
                width: 3
                radius: 1.5
                color: DashboardColors.track
                y: scroll.visibleArea.yPosition * scroll.height
                height: scroll.visibleArea.heightRatio * scroll.height
            }

            Loader {
                id: tabLoader
                objectName: "tabContent"
                width: scroll.width
                readonly property int index: root.view ? root.view.tabIndex : 0
                sourceComponent: index === 1 ? systemTab : index === 2 ? workspaceTab : overviewTab
                onLoaded: { scroll.contentY = 0; fade.restart() }
                NumberAnimation {
                    id: fade
                    target: tabLoader.item
                    property: "opacity"
                    from: 0; to: 1
                    duration: 300
                    easing.type: Easing.OutCubic
                }
            }
        }

        // Footer
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 2
            spacing: 8
            InfoChip {
                objectName: "uptimeChip"
                icon: "clock"
                // Computed again with every sample drawn. The uptime is no field
                // of the sample, so the binding names the sample in its condition:
                // a bare read of it, whose value goes unused, may be compiled away
                // and with it the binding's one reason to run again.
                text: root.status !== undefined && root.view ? root.view.uptimeText() : ""
            }
            InfoChip {
                id: osChip
                objectName: "osChip"
                icon: "desktopcomputer"
                text: root.view ? root.view.osVersionText : ""
                // Cut so that the version stays whole.
                shownText: root.view ? root.view.osChipText(osChip.textWidth, osChip.textFont) : ""
                Layout.fillWidth: true
            }
            Item { Layout.fillWidth: true }
            FooterButton {
                objectName: "cleaningButton"
                icon: "bubbles.and.sparkles"
                help: "Keyboard cleaning mode — locks the keyboard"
                onClicked: root.view.startCleaningMode()
            }
            FooterButton {
                objectName: "settingsButton"
                icon: "gearshape"
                help: "Settings"
                onClicked: root.view.openSettingsWindow()
            }
            FooterButton {
                objectName: "quitButton"
                icon: "power"
                title: "Quit"
                help: "Quit Kelo (Ctrl+Q)"
                onClicked: root.view.quit()
            }
        }
    }

    // The tabs take their inputs from the view: Qt 6.4's linter does not find the
    // file's ids from inside a component (the engine does).
    Component { id: overviewTab; OverviewTab { status: root.status; controls: root.controls } } // qmllint disable unqualified
    Component { id: systemTab; SystemTab { status: root.status } } // qmllint disable unqualified
    Component {
        id: workspaceTab
        WorkspaceTab { view: root.view; workspaces: root.workspaces; insights: root.insights } // qmllint disable unqualified
    }
}
