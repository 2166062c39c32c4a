import QtQuick
import QtQuick.Layouts
import Kelo.Dashboard

// The rings, the display and sound tile, and the battery where there is one.
ColumnLayout {
    id: tab
    property var status
    property MonitorControlService controls
    spacing: 12

    RowLayout {
        objectName: "overviewRings"
        Layout.fillWidth: true
        spacing: 10
        MetricRing {
            objectName: "cpuRing"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            progress: tab.status ? tab.status.cpuPercent / 100 : 0
            icon: "cpu"
            title: "CPU"
            value: Dashboard.wholeNumber(tab.status ? tab.status.cpuPercent : 0)
            unit: "%"
        }
        MetricRing {
            objectName: "memoryRing"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            readonly property real share: tab.status ? Dashboard.memoryUsedFraction(tab.status) : 0
            progress: share
            icon: "memorychip"
            title: "Memory"
            value: Dashboard.wholeNumber(share * 100)
            unit: "%"
        }
        MetricRing {
            objectName: "diskRing"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            readonly property real share: tab.status ? Dashboard.diskUsedFraction(tab.status) : 0
            progress: share
            icon: "internaldrive"
            title: "Disk"
            value: Dashboard.wholeNumber(share * 100)
            unit: "%"
        }
    }

    MonitorControlsTile {
        Layout.fillWidth: true
        service: tab.controls
    }

    MetricTile {
        objectName: "batteryTile"
        Layout.fillWidth: true
        visible: tab.status !== null && tab.status.hasBattery
        icon: tab.status ? Dashboard.batteryIcon(tab.status) : "battery.75"
        title: "Battery"
        value: tab.status ? Dashboard.batteryValue(tab.status) : ""
        progress: tab.status ? tab.status.batteryPercent / 100 : 0

        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            Text {
                text: tab.status && tab.status.isCharging ? "Charging" : "On battery"
                font.pixelSize: 10
                color: DashboardColors.secondaryLabel
            }
            Item { Layout.fillWidth: true }
            Text {
                text: tab.status ? Dashboard.batteryRemaining(tab.status) : ""
                visible: text.length > 0
                font.pixelSize: 10
                font.family: "monospace"
                color: DashboardColors.tertiaryLabel
            }
        }
    }
}
