import QtQuick

// The card behind every tile: a faint fill with a hairline border inside
// its edge (Qt Quick draws a rectangle's border within its bounds).
Rectangle {
    radius: 14
    color: DashboardColors.tileFill
    border.width: 0.5
    border.color: DashboardColors.tileStroke
}
