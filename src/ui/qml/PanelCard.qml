import QtQuick

// The card look: a rounded translucent fill, a hairline border inside the
// shape, and a soft shadow below when `shadow` is on (the window then needs
// `shadowMargin` of room on every side).
Item {
    id: card
    default property alias content: body.data
    property real radius: 22
    property bool shadow: false
    readonly property real shadowMargin: shadow ? 28 : 0
    property real padding: 0

    implicitWidth: body.childrenRect.width + 2 * padding
    implicitHeight: body.childrenRect.height + 2 * padding

    // Black at 0.3 spread over a few rings, offset 12 down: the software scene
    // graph has no blur effect.
    Repeater {
        model: card.shadow ? 7 : 0
        Rectangle {
            id: ring
            required property int index
            readonly property real grow: (index + 1) * 4
            x: -ring.grow / 2
            y: -ring.grow / 2 + 12
            // Qt 6.4's linter does not find the card's id from inside this
            // delegate (the engine does): the three lines are left out of its check.
            // qmllint disable unqualified
            width: card.width + ring.grow
            height: card.height + ring.grow
            radius: card.radius + ring.grow / 2
            // qmllint enable unqualified
            color: Qt.rgba(0, 0, 0, 0.3 / 7)
        }
    }

    Rectangle {
        id: fill
        anchors.fill: parent
        radius: card.radius
        color: PanelColors.cardFill
        // Qt Quick draws a rectangle's border inside its bounds.
        border.width: 0.5
        border.color: PanelColors.cardStroke
    }

    Item {
        id: body
        x: card.padding
        y: card.padding
        width: card.width - 2 * card.padding
        height: card.height - 2 * card.padding
    }
}
