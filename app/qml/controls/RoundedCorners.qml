import QtQuick
import QtQuick.Shapes

// Rounds the corners of what lies beneath by covering them in the colour of
// the surface around it.
Shape {
    id: corners

    property real radius: 4
    property color color: "black"

    readonly property real r: Math.min(radius, width / 2, height / 2)

    ShapePath {
        fillColor: corners.color
        strokeWidth: -1
        fillRule: ShapePath.OddEvenFill
        startX: 0; startY: 0
        PathLine { x: corners.width; y: 0 }
        PathLine { x: corners.width; y: corners.height }
        PathLine { x: 0; y: corners.height }
        PathLine { x: 0; y: 0 }
        PathMove { x: corners.r; y: 0 }
        PathLine { x: corners.width - corners.r; y: 0 }
        PathArc { x: corners.width; y: corners.r; radiusX: corners.r; radiusY: corners.r }
        PathLine { x: corners.width; y: corners.height - corners.r }
        PathArc { x: corners.width - corners.r; y: corners.height; radiusX: corners.r; radiusY: corners.r }
        PathLine { x: corners.r; y: corners.height }
        PathArc { x: 0; y: corners.height - corners.r; radiusX: corners.r; radiusY: corners.r }
        PathLine { x: 0; y: corners.r }
        PathArc { x: corners.r; y: 0; radiusX: corners.r; radiusY: corners.r }
    }
}
