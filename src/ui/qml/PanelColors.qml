pragma Singleton
import QtQuick

// The one theme every Kelo window draws with: the panels, the dashboard, the
// snap preview. Qt 6.4 has no colour-scheme query and no accent role: the
// appearance is dark when the palette's window colour is dark, and the accent is
// the palette's highlight. Both follow palette changes.
QtObject {
    readonly property SystemPalette palette: SystemPalette { colorGroup: SystemPalette.Active }
    readonly property bool dark: palette.window.hslLightness < 0.5
    readonly property color primary: dark ? "#ffffff" : "#000000"
    readonly property color accent: palette.highlight

    // The foreground colour at `alpha`: every hairline, fill and tint is one.
    function tint(alpha) {
        return Qt.rgba(primary.r, primary.g, primary.b, alpha)
    }

    readonly property color fieldFill: tint(0.06)
    readonly property color hintFill: tint(0.08)
    readonly property color cardStroke: tint(0.10)
    readonly property color selectionFill: Qt.rgba(accent.r, accent.g, accent.b, 0.18)
    readonly property color selectionStroke: Qt.rgba(accent.r, accent.g, accent.b, 0.8)

    // Text levels.
    readonly property color label: primary
    readonly property color secondaryLabel: tint(0.62)
    readonly property color tertiaryLabel: tint(0.38)

    // A window's opaque ground, and the card's fill over it (the stand-in for a
    // blurred material).
    readonly property color surface: dark ? "#29292b" : "#f7f7f7"
    readonly property color cardFill: Qt.rgba(surface.r, surface.g, surface.b, 0.94)
}
