pragma Singleton
import QtQuick
import Kelo.Ui

// The dashboard's tints over the one theme: light or dark, the accent and the
// text levels are the panels' own; the tiles, tracks and dividers are the
// dashboard's.
QtObject {
    readonly property bool dark: PanelColors.dark
    readonly property color primary: PanelColors.primary
    readonly property color accent: PanelColors.accent

    readonly property color tileFill: PanelColors.tint(0.04)
    readonly property color tileStroke: PanelColors.tint(0.08)
    readonly property color track: PanelColors.tint(0.10)
    readonly property color divider: PanelColors.tint(0.08)

    readonly property color label: PanelColors.label
    readonly property color secondaryLabel: PanelColors.secondaryLabel
    readonly property color tertiaryLabel: PanelColors.tertiaryLabel
    // The popover is an opaque window: its fill has no alpha to show through.
    readonly property color background: PanelColors.surface
}
