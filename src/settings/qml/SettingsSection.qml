import QtQuick
import QtQuick.Layouts
import Kelo.Ui

// One section of a grouped form: its title above, its rows in a rounded box
// with a hairline between rows.
ColumnLayout {
    id: section
    property string title: ""
    default property alias rows: box.data
    Layout.fillWidth: true
    spacing: 6

    Text {
        visible: section.title !== ""
        Layout.preferredHeight: 18
        text: section.title
        font.pixelSize: 12
        font.weight: Font.DemiBold
        color: PanelColors.secondaryLabel
        leftPadding: 4
        verticalAlignment: Text.AlignVCenter
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: box.implicitHeight
        radius: 8
        color: PanelColors.dark ? Qt.rgba(1, 1, 1, 0.05) : Qt.rgba(1, 1, 1, 0.75)
        border.color: PanelColors.cardStroke
        ColumnLayout {
            id: box
            width: parent.width
            spacing: 0
        }
    }
}
