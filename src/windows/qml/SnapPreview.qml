import QtQuick
import Kelo.Ui

// The snap preview over the whole covered screen: the partner tile, the target
// tile, the label, the guide bar and the alignment outline, back to front.
Item {
    id: root

    // What is shown (SnapPreviewState) and the window's look and geometry
    // (SnapPreviewWindow).
    required property var previewState
    required property var preview

    readonly property real ch: preview.containerHeight
    readonly property real k: preview.pointScale
    // Without a compositor the window is shaped to the targets, so pieces jump
    // instead of travelling through cut-off space.
    readonly property bool motion: previewState.animate && preview.compositing

    GhostTile {
        rect: previewState.secondary
        present: previewState.hasSecondary
        isPrimary: false
        containerHeight: root.ch; k: root.k; animate: root.motion
        accent: PanelColors.accent; compositing: preview.compositing; dark: PanelColors.dark
    }
    GhostTile {
        rect: previewState.primary
        isPrimary: true
        containerHeight: root.ch; k: root.k; animate: root.motion
        accent: PanelColors.accent; compositing: preview.compositing; dark: PanelColors.dark
    }
    IndicatorLabel {
        objectName: "indicatorLabel"
        rect: previewState.primary
        text: previewState.hasIndicator ? previewState.indicator : null
        containerHeight: root.ch; k: root.k; animate: root.motion
    }
    GuideBar {
        rect: previewState.guide
        present: previewState.hasGuide
        containerHeight: root.ch; k: root.k; animate: root.motion
        accent: PanelColors.accent; compositing: preview.compositing
        running: preview.shown
    }
    HighlightOutline {
        rect: previewState.highlight
        present: previewState.hasHighlight
        containerHeight: root.ch; k: root.k; animate: root.motion
        compositing: preview.compositing
        running: preview.shown
    }
}
