import QtQuick
import Kelo.Ui
import Kelo.Windows

// The snap preview over the whole covered screen: the partner tile, the target
// tile, the label, the guide bar and the alignment outline, back to front.
Item {
    id: root

    // What is shown (SnapPreviewState) and the window's look and geometry
    // (SnapPreviewWindow).
    required property SnapPreviewState previewState
    required property SnapPreviewWindow preview

    readonly property real ch: root.preview.containerHeight
    readonly property real k: root.preview.pointScale
    // Without a compositor the window is shaped to the targets, so pieces jump
    // instead of travelling through cut-off space.
    readonly property bool motion: root.previewState.animate && root.preview.compositing

    GhostTile {
        rect: root.previewState.secondary
        present: root.previewState.hasSecondary
        isPrimary: false
        containerHeight: root.ch; k: root.k; animate: root.motion
        accent: PanelColors.accent; compositing: root.preview.compositing; dark: PanelColors.dark
    }
    GhostTile {
        rect: root.previewState.primary
        isPrimary: true
        containerHeight: root.ch; k: root.k; animate: root.motion
        accent: PanelColors.accent; compositing: root.preview.compositing; dark: PanelColors.dark
    }
    IndicatorLabel {
        objectName: "indicatorLabel"
        rect: root.previewState.primary
        text: root.previewState.hasIndicator ? root.previewState.indicator : null
        containerHeight: root.ch; k: root.k; animate: root.motion
    }
    GuideBar {
        rect: root.previewState.guide
        present: root.previewState.hasGuide
        containerHeight: root.ch; k: root.k; animate: root.motion
        accent: PanelColors.accent; compositing: root.preview.compositing
        running: root.preview.shown
    }
    HighlightOutline {
        rect: root.previewState.highlight
        present: root.previewState.hasHighlight
        containerHeight: root.ch; k: root.k; animate: root.motion
        compositing: root.preview.compositing
        running: root.preview.shown
    }
}
