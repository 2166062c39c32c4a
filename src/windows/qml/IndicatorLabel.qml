import QtQuick

// The large label at the centre of the primary tile. A new text rolls in from
// below (counting up) with its own spring, in both looks.
PreviewPiece {
    id: label

    // The label's text, or null when there is none. One value for both: with a
    // separate "has text" flag the new text could arrive while the flag still
    // held its old value, and an absent label would wipe the text it keeps.
    property var text: null
    readonly property bool hasText: text !== null && text !== undefined
    property string shownText: ""
    property string previousText: ""
    property real roll: 1 // 0: the change just started, 1: settled

    present: true
    opacity: drawable && hasText ? 1 : 0

    // An absent text leaves the last one in place, so the label fades out
    // holding it; a new one rolls in over it.
    onTextChanged: {
        // Not hasText: its binding may not have seen this change yet.
        if (text !== null && text !== undefined && text !== shownText) {
            previousText = shownText
            shownText = text
            roll = 0
            rollIn.restart()
        }
    }
    Component.onCompleted: { if (hasText) shownText = text }

    // Response 0.5 s, damping 0.85: settled in about 0.6 s.
    NumberAnimation {
        id: rollIn
        target: label
        property: "roll"
        from: 0; to: 1
        duration: 600
        easing.type: Easing.OutBack
        easing.overshoot: 0.6
    }

    readonly property real size: 36 * k
    readonly property real travel: size * 0.7

    Item {
        anchors.centerIn: parent
        width: current.implicitWidth
        height: current.implicitHeight
        clip: false

        Text {
            // The old text leaves upwards.
            text: label.previousText
            visible: label.roll < 1
            anchors.horizontalCenter: parent.horizontalCenter
            y: -label.travel * label.roll
            opacity: 1 - label.roll
            font.pixelSize: label.size
            font.weight: Font.DemiBold
            color: Qt.rgba(1, 1, 1, 0.9)
        }
        Text {
            id: current
            text: label.shownText
            anchors.horizontalCenter: parent.horizontalCenter
            y: label.travel * (1 - label.roll)
            opacity: Math.min(1, label.roll * 1.5)
            font.pixelSize: label.size
            font.weight: Font.DemiBold
            color: Qt.rgba(1, 1, 1, 0.9)
            // Shadow: black at 0.4, 2 pt down.
            Text {
                z: -1
                x: 0
                y: 2 * label.k
                text: parent.text
                font: parent.font
                color: Qt.rgba(0, 0, 0, 0.4)
            }
        }
    }
}
