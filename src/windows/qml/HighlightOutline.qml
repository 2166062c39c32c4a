import QtQuick
import QtQuick.Shapes
import "Paths.js" as Paths

// The dashed orange outline around the window a drag aligns to; the dashes
// march one whole pattern (8 on, 6 off) every 0.6 s.
PreviewPiece {
    id: outline

    property bool running: false
    // Points, from 0; no initial value: the animation below is its one source.
    property real phase

    readonly property real lw: 3 * k
    readonly property real outW: Math.max(drawn.width, 1) * k
    readonly property real outH: Math.max(drawn.height, 1) * k

    NumberAnimation on phase {
        running: outline.running && outline.drawable
        from: 0; to: -14
        duration: 600
        loops: Animation.Infinite
    }

    property bool compositing: true

    Shape {
        anchors.centerIn: parent
        antialiasing: outline.compositing
        width: outline.outW
        height: outline.outH
        ShapePath {
            strokeColor: "orange"
            strokeWidth: outline.lw
            fillColor: "transparent"
            capStyle: ShapePath.FlatCap
            joinStyle: ShapePath.MiterJoin
            miterLimit: 10
            strokeStyle: ShapePath.DashLine
            // Dash lengths and offset count in line widths here.
            dashPattern: [8 / 3, 6 / 3]
            dashOffset: outline.phase / 3
            PathSvg {
                // Stroked wholly inside the shape: inset by half the line.
                path: Paths.roundedRect(outline.lw / 2, outline.lw / 2,
                                        outline.outW - outline.lw, outline.outH - outline.lw,
                                        16 * outline.k - outline.lw / 2)
            }
        }
    }
}
