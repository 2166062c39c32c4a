import QtQuick
import QtQuick.Layouts
import Kelo.Dashboard

// The window gap: its text and a 0…40 slider that stores every step at once,
// so the next snap and the settings window see the new gap.
MetricTile {
    id: tile
    objectName: "windowGapTile"
    property StatusPopoverState view // edgeGap, gapText

    icon: "rectangle.split.2x1"
    title: "Window Gap"
    value: view ? view.gapText : ""

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 4
        DashboardSlider {
            objectName: "gapSlider"
            Layout.fillWidth: true
            // 0…40 in whole points.
            value: tile.view ? tile.view.edgeGap / 40 : 0
            onMoved: function(share) { tile.view.edgeGap = Math.round(share * 40) }
        }
        Text {
            Layout.fillWidth: true
            text: "Padding around screen edges and between snapped windows."
            wrapMode: Text.WordWrap
            font.pixelSize: 10
            color: DashboardColors.tertiaryLabel
        }
    }
}
