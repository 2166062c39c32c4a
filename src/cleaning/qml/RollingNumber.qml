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
            // What the cell takes from the number, in one place: Qt 6.4's linter
            // does not find the file's ids from inside a delegate (the engine
            // does), so these lines are left out of its check.
            // qmllint disable unqualified
            readonly property string digit: number.digits.charAt(cell.index)
            readonly property font font: metrics.font
            readonly property color color: number.color
            readonly property real digitWidth: Math.ceil(metrics.advanceWidth("0"))
            // qmllint enable unqualified
            // Set once the cell is made: digits a new cell starts with do not roll.
            property string previous: ""
            Component.onCompleted: cell.previous = cell.digit
            width: cell.digitWidth
            height: incoming.implicitHeight
            clip: true

            onDigitChanged: {
                if (cell.previous === "" || cell.previous === cell.digit)
                    return
                outgoing.text = cell.previous
                cell.previous = cell.digit
                roll.restart()
            }

            Text {
                id: incoming
                width: cell.width
                horizontalAlignment: Text.AlignHCenter
                text: cell.digit
                font: cell.font
                color: cell.color
            }
            Text {
                id: outgoing
                width: cell.width
                horizontalAlignment: Text.AlignHCenter
                font: cell.font
                color: cell.color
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
