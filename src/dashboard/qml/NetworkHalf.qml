import QtQuick
import QtQuick.Layouts

Item {
    id: half
    property string icon
    property string label
    property string value
    Layout.fillWidth: true
    implicitHeight: row.implicitHeight
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 9
        Symbol { anchors.verticalCenter: parent.verticalCenter; name: half.icon; size: 13 }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                text: half.label
                font.pixelSize: 9
                font.weight: Font.DemiBold
                font.letterSpacing: 0.5
                color: DashboardColors.tertiaryLabel
            }
            Text {
                text: half.value
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: DashboardColors.label
            }
        }
    }
}
