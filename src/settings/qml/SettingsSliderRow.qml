import QtQuick
import QtQuick.Controls.Fusion
import Kelo.Ui

// A labelled row whose control is a 200 px slider and its value text.
SettingsRow {
    id: row
    property real from: 0
    property real to: 1
    property real stepSize: 1
    property real value: 0
    property string valueText: ""
    property int valueWidth: 42
    property bool sliderEnabled: true
    signal moved(real value)

    Row {
        spacing: 10
        Slider {
            id: slider
            objectName: row.objectName + "-slider"
            width: 200
            anchors.verticalCenter: parent.verticalCenter
            focusPolicy: Qt.NoFocus
            Accessible.name: row.label
            from: row.from
            to: row.to
            stepSize: row.stepSize
            snapMode: Slider.SnapAlways
            enabled: row.sliderEnabled
            value: row.value
            onMoved: row.moved(value)
        }
        Text {
            width: row.valueWidth
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignRight
            text: row.valueText
            font.pixelSize: 12
            color: PanelColors.secondaryLabel
        }
    }
}
