import QtQuick
import QtQuick.Shapes
import "Paths.js" as Paths

// One target tile: 6 pt inside its rectangle, rounded, with a gradient outline,
// and for the primary tile corner brackets 7 pt outside it.
PreviewPiece {
    id: tile

    property bool isPrimary: true
    property color accent: "#3d7eff"
    property bool compositing: true
    property bool dark: false
    readonly property real cornerRadius: 20
    readonly property color white: "white"

    readonly property real tileW: Math.max(drawn.width - 12, 1) * k
    readonly property real tileH: Math.max(drawn.height - 12, 1) * k
    // From the target, not the moving frame: the brackets change length in one step.
    readonly property real cornerLength:
        0.16 * Math.min(Math.max(shown.width - 12, 1), Math.max(shown.height - 12, 1)) * k
    readonly property color base: dark ? "#1e1f22" : "#eceef2"

    function tint(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }
    // Without a compositor nothing may be translucent: blend over a plain base.
    // Stronger there, as nothing of the desktop shows through to give contrast.
    function paint(c, a) {
        return compositing ? tint(c, a) : Qt.tint(base, tint(c, Math.min(1, a * 2.2)))
    }

    Item {
        id: body
        width: tile.tileW
        height: tile.tileH
        anchors.centerIn: parent

        SoftShadow {
            anchors.fill: parent
            visible: tile.isPrimary && tile.compositing
            cornerRadius: tile.cornerRadius * tile.k
            color: tile.tint(tile.accent, tile.animate ? 0.55 : 0.3)
            radius: (tile.animate ? 24 : 8) * tile.k
            offsetY: (tile.animate ? 10 : 4) * tile.k
        }

        // Fill: tinted glass in the flash look, flat in the drag look.
        Rectangle {
            anchors.fill: parent
            // Without a compositor soft edges would blend with black.
            antialiasing: tile.compositing
            radius: tile.cornerRadius * tile.k
            color: tile.isPrimary ? tile.paint(tile.accent, tile.animate ? 0.32 : 0.24)
                                  : tile.paint(tile.white, tile.animate ? 0.1 : 0.08)
            gradient: tile.animate && tile.compositing ? sheen : null
            Gradient {
                id: sheen
                GradientStop { position: 0; color: tile.isPrimary ? tile.tint(Qt.lighter(tile.accent, 1.35), 0.40) : Qt.rgba(1, 1, 1, 0.16) }
                GradientStop { position: 1; color: tile.isPrimary ? tile.tint(tile.accent, 0.26) : Qt.rgba(1, 1, 1, 0.06) }
            }
        }

        // Outline drawn wholly inside the shape: a ring filled with the gradient.
        Shape {
            id: ring
            anchors.fill: parent
            antialiasing: tile.compositing
            readonly property real lw: (tile.isPrimary ? 2.5 : 1.5) * tile.k
            ShapePath {
                strokeColor: "transparent"
                strokeWidth: 0
                fillRule: ShapePath.OddEvenFill
                fillGradient: LinearGradient {
                    x1: 0; y1: 0; x2: 0; y2: body.height
                    GradientStop { position: 0; color: tile.isPrimary ? tile.paint(tile.accent, 0.95) : tile.paint(tile.white, 0.6) }
                    GradientStop { position: 1; color: tile.isPrimary ? tile.paint(tile.accent, 0.4) : tile.paint(tile.white, 0.2) }
                }
                PathSvg {
                    path: Paths.roundedRect(0, 0, body.width, body.height, tile.cornerRadius * tile.k)
                          + Paths.roundedRect(ring.lw, ring.lw, body.width - 2 * ring.lw,
                                              body.height - 2 * ring.lw,
                                              tile.cornerRadius * tile.k - ring.lw)
                }
            }
        }

        Shape {
            id: brackets
            visible: tile.isPrimary
            antialiasing: tile.compositing
            readonly property real out: 7 * tile.k
            x: -out
            y: -out
            width: body.width + 2 * out
            height: body.height + 2 * out
            ShapePath {
                strokeColor: tile.accent
                strokeWidth: 3 * tile.k
                capStyle: ShapePath.RoundCap
                joinStyle: ShapePath.MiterJoin
                miterLimit: 10
                fillColor: "transparent"
                PathSvg {
                    path: Paths.cornerBrackets(0, 0, brackets.width, brackets.height, tile.cornerLength)
                }
            }
        }
    }
}
