import QtQuick
import QtQuick.Layouts
import Kelo.Dashboard

// "Focus Today": the three apps used longest today with a bar and a time each,
// and the suggestion to put the two most switched between side by side. No
// tile at all on a day without usage.
MetricTile {
    id: tile
    objectName: "insightsTile"
    property InsightsTileModel model
    readonly property var rows: model ? model.rows : []
    readonly property string suggestion: model ? model.suggestionText : ""

    visible: rows.length > 0
    icon: "chart.bar"
    title: "Focus Today"
    value: ""

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 9

        Repeater {
            model: tile.rows
            delegate: RowLayout {
                id: usageRow
                required property var modelData
                objectName: "usageRow"
                Layout.fillWidth: true
                spacing: 8
                Text {
                    Layout.preferredWidth: 110
                    Layout.maximumWidth: 110
                    text: usageRow.modelData.name
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 11
                    color: DashboardColors.secondaryLabel
                }
                AccentBar {
                    Layout.fillWidth: true
                    progress: usageRow.modelData.progress
                }
                Text {
                    Layout.preferredWidth: 44
                    horizontalAlignment: Text.AlignRight
                    text: usageRow.modelData.time
                    font.pixelSize: 10
                    font.family: "monospace"
                    color: DashboardColors.tertiaryLabel
                }
            }
        }

        RowLayout {
            objectName: "suggestionRow"
            Layout.fillWidth: true
            Layout.topMargin: 2
            visible: tile.suggestion.length > 0
            spacing: 6
            Symbol { Layout.alignment: Qt.AlignTop; name: "lightbulb"; size: 11 }
            Text {
                Layout.fillWidth: true
                text: tile.suggestion
                wrapMode: Text.WordWrap
                font.pixelSize: 11
                color: DashboardColors.secondaryLabel
            }
        }
    }
}
