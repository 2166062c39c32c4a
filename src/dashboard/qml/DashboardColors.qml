pragma Singleton
import QtQuick

// The dashboard's five tints. Qt 6.4 has no colour-scheme query and no accent
// role: light or dark follows the palette's window colour, the accent is its
// highlight, and both follow palette changes, as the shell's panels do.
QtObject {
    readonly property SystemPalette palette: SystemPalette { colorGroup: SystemPalette.Active }
    readonly property bool dark: palette.window.hslLightness < 0.5
    readonly property color primary: dark ? "#ffffff" : "#000000"

    readonly property color tileFill: Qt.rgba(primary.r, primary.g, primary.b, 0.04)
    readonly property color tileStroke: Qt.rgba(primary.r, primary.g, primary.b, 0.08)
    readonly property color track: Qt.rgba(primary.r, primary.g, primary.b, 0.10)
    readonly property color accent: palette.highlight
    readonly property color divider: Qt.rgba(primary.r, primary.g, primary.b, 0.08)

    readonly property color label: primary
    readonly property color secondaryLabel: Qt.rgba(primary.r, primary.g, primary.b, 0.62)
    readonly property color tertiaryLabel: Qt.rgba(primary.r, primary.g, primary.b, 0.38)
    // The popover is an opaque window: its fill has no alpha to show through.
    readonly property color background: dark ? "#29292b" : "#f7f7f7"
}
