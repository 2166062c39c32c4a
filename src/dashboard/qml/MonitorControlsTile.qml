import QtQuick
import QtQuick.Layouts
import Kelo.Dashboard

// "Display & Sound": the backlight and the output volume, each row only where
// it can be controlled; no tile at all when neither can.
MetricTile {
    id: tile
    objectName: "monitorControlsTile"
    property MonitorControlService service
    readonly property bool anything: service !== null
                                     && (service.volumeAvailable || service.brightnessAvailable)

    visible: anything
    icon: "sun.max"
    title: "Display & Sound"
    value: ""

    // Refresh when the tile comes on screen: made with its tab, or shown again.
    function refresh() {
        if (service) {
            service.refreshVolume()
            service.refreshBrightness()
        }
    }
    Component.onCompleted: refresh()
    onVisibleChanged: if (visible) refresh()

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            visible: tile.service !== null && tile.service.brightnessAvailable
            spacing: 8
            Item {
                implicitWidth: 16
                implicitHeight: 16
                Symbol { anchors.centerIn: parent; name: "sun.max.fill"; size: 11 }
            }
            DashboardSlider {
                objectName: "brightnessSlider"
                Layout.fillWidth: true
                value: tile.service ? tile.service.brightness : 0
                onMoved: function(v) { tile.service.setBrightness(v) }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            visible: tile.service !== null && tile.service.volumeAvailable
            spacing: 8
            Item {
                objectName: "muteButton"
                implicitWidth: 16
                implicitHeight: 16
                enabled: tile.service !== null && tile.service.muteAvailable
                opacity: enabled ? 1 : 0.4
                readonly property bool muted: tile.service !== null && tile.service.isMuted
                Symbol {
                    anchors.centerIn: parent
                    name: parent.muted ? "speaker.slash.fill" : "speaker.wave.2.fill"
                    size: 11
                }
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -3
                    onClicked: tile.service.setMuted(!parent.muted)
                }
                HoverHandler { id: muteHover }
                HelpTip {
                    text: parent.muted ? "Unmute" : "Mute"
                    hovered: muteHover.hovered
                }
            }
            DashboardSlider {
                objectName: "volumeSlider"
                Layout.fillWidth: true
                value: tile.service ? (tile.service.isMuted ? 0 : tile.service.volume) : 0
                onMoved: function(v) { tile.service.setVolume(v) }
            }
        }
    }
}
