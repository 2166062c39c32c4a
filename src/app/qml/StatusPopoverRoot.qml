import QtQuick

// The popover's root view until the dashboard fills it: the card, empty.
PanelCard {
    objectName: "statusPopoverRoot"
    radius: 12
}
