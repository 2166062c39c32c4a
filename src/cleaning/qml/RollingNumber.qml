import QtQuick

// A whole number whose changed digits roll: the new digit drops in from above
// while the old one leaves below, as a countdown reads. Every digit takes the
// same width, so the number does not wobble as it counts.
Row {
    id: number
    property int value: 0
    property int pixelSize: 44
    property color color: "white"
    readonly property string digits: String(value)

    FontMetrics {
        id: metrics
        font.pixelSize: number.pixelSize
        font.weight: Font.DemiBold
    }

    Repeater {
        model: number.digits.length
        delegate: Item {
            id: cell
            required property int index
            readonly property string digit: number.digits.charAt(index)
            // Set once the cell is made: digits a new cell starts with do not roll.
            property string previous: ""
            Component.onCompleted: previous = digit
            width: Math.ceil(metrics.advanceWidth("0"))
            height: incoming.implicitHeight
            clip: true

            onDigitChanged: {
                if (previous === "" || previous === digit)
                    return
                outgoing.text = previous
                previous = digit
                roll.restart()
            }

            Text {
                id: incoming
                width: cell.width
                horizontalAlignment: Text.AlignHCenter
                text: cell.digit
                font: metrics.font
                color: number.color
            }
            Text {
                id: outgoing
                width: cell.width
                horizontalAlignment: Text.AlignHCenter
                font: metrics.font
                color: number.color
                opacity: 0
            }

            ParallelAnimation {
                id: roll
                NumberAnimation { target: incoming; property: "y"; from: -cell.height * 0.6; to: 0; duration: 500; easing.type: Easing.OutBack; easing.overshoot: 0.8 }
                NumberAnimation { target: incoming; property: "opacity"; from: 0; to: 1; duration: 300 }
                NumberAnimation { target: outgoing; property: "y"; from: 0; to: cell.height * 0.6; duration: 500; easing.type: Easing.OutCubic }
                NumberAnimation { target: outgoing; property: "opacity"; from: 1; to: 0; duration: 300 }
            }
        }
    }
}
