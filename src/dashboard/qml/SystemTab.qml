import QtQuick
import QtQuick.Layouts
import Kelo.Dashboard

// Processor, memory, storage and network in detail.
ColumnLayout {
    id: tab
    property var status
    spacing: 12

    MetricTile {
        objectName: "processorTile"
        Layout.fillWidth: true
        icon: "cpu"
        title: "Processor"
        value: Dashboard.percentOneDecimal(tab.status ? tab.status.cpuPercent : 0)
        progress: tab.status ? tab.status.cpuPercent / 100 : 0

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 9
            RowLayout {
                spacing: 12
                MemLegendDot {
                    dotOpacity: 1.0
                    label: "User " + Dashboard.percentOneDecimal(tab.status ? tab.status.cpuUser : 0)
                }
                MemLegendDot {
                    dotOpacity: 0.45
                    label: "System " + Dashboard.percentOneDecimal(tab.status ? tab.status.cpuSystem : 0)
                }
                Item { Layout.fillWidth: true }
            }
            CoreBarsView {
                visible: cores.length > 0
                cores: tab.status ? tab.status.cpuPerCore : []
            }
            Text {
                visible: tab.status !== null && tab.status.cpuPerCore.length > 0
                text: (tab.status ? tab.status.cpuPerCore.length : 0) + " cores"
                font.pixelSize: 10
                color: DashboardColors.tertiaryLabel
            }
        }
    }

    MetricTile {
        objectName: "memoryTile"
        Layout.fillWidth: true
        icon: "memorychip"
        title: "Memory"
        value: tab.status ? Dashboard.memoryText(tab.status) : ""

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 9
            StackedMemBar {
                Layout.fillWidth: true
                status: tab.status
            }
            RowLayout {
                spacing: 12
                MemLegendDot { dotOpacity: 1.0; label: tab.status ? Dashboard.memoryLegend(tab.status, 0) : "" }
                MemLegendDot { dotOpacity: 0.6; label: tab.status ? Dashboard.memoryLegend(tab.status, 1) : "" }
                MemLegendDot { dotOpacity: 0.35; label: tab.status ? Dashboard.memoryLegend(tab.status, 2) : "" }
                Item { Layout.fillWidth: true }
            }
            Text {
                visible: tab.status !== null && Dashboard.hasSwap(tab.status)
                text: tab.status ? Dashboard.swapLine(tab.status) : ""
                font.pixelSize: 10
                font.family: "monospace"
                color: DashboardColors.tertiaryLabel
            }
        }
    }

    MetricTile {
        objectName: "storageTile"
        Layout.fillWidth: true
        icon: "internaldrive"
        title: "Storage"
        value: tab.status ? Dashboard.storageText(tab.status) : ""
        progress: tab.status ? Dashboard.diskUsedFraction(tab.status) : 0

        RowLayout {
            Layout.fillWidth: true
            spacing: 18
            StatItem {
                icon: "arrow.down"
                label: "Read"
                value: Dashboard.rate(tab.status ? tab.status.diskReadSpeed : 0)
            }
            StatItem {
                icon: "arrow.up"
                label: "Write"
                value: Dashboard.rate(tab.status ? tab.status.diskWriteSpeed : 0)
            }
            Item { Layout.fillWidth: true }
        }
    }

    TileCard {
        objectName: "networkPanel"
        Layout.fillWidth: true
        implicitHeight: networkRow.implicitHeight + 28
        RowLayout {
            id: networkRow
            x: 4
            y: 14
            width: parent.width - 8
            spacing: 0
            NetworkHalf {
                icon: "arrow.down"
                label: "DOWNLOAD"
                value: Dashboard.rate(tab.status ? tab.status.netDownSpeed : 0)
            }
            Rectangle {
                implicitWidth: 1
                implicitHeight: 32
                color: DashboardColors.divider
            }
            NetworkHalf {
                icon: "arrow.up"
                label: "UPLOAD"
                value: Dashboard.rate(tab.status ? tab.status.netUpSpeed : 0)
            }
        }
    }
}
