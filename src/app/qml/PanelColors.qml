pragma Singleton
import QtQuick

// The shared panel tints. Qt 6.4 has no colour-scheme query and no accent role:
// the appearance is dark when the palette's window colour is dark, and the
// accent is the palette's highlight. Both follow palette changes.
QtObject {
    readonly property SystemPalette palette: SystemPalette { colorGroup: SystemPalette.Active }
    readonly property bool dark: palette.window.hslLightness < 0.5
    readonly property color primary: dark ? "#ffffff" : "#000000"
    readonly property color accent: palette.highlight

    readonly property color fieldFill: Qt.rgba(primary.r, primary.g, primary.b, 0.06)
    readonly property color hintFill: Qt.rgba(primary.r, primary.g, primary.b, 0.08)
    readonly property color cardStroke: Qt.rgba(primary.r, primary.g, primary.b, 0.10)
    readonly property color selectionFill: Qt.rgba(accent.r, accent.g, accent.b, 0.18)
    readonly property color selectionStroke: Qt.rgba(accent.r, accent.g, accent.b, 0.8)

    // Text and the card's own fill (the stand-in for a blurred material).
    readonly property color label: primary
    readonly property color secondaryLabel: Qt.rgba(primary.r, primary.g, primary.b, 0.62)
    readonly property color tertiaryLabel: Qt.rgba(primary.r, primary.g, primary.b, 0.38)
    readonly property color cardFill: dark ? Qt.rgba(0.16, 0.16, 0.17, 0.94)
                                           : Qt.rgba(0.97, 0.97, 0.97, 0.94)
}
