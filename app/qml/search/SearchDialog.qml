import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Vorlane

// The search dialog, modal over the current page: inset 200 from the left,
// top and right, reaching the bottom edge, its top corners rounded 20
// across and 10 down. Its field is made each time it opens, so reopening
// runs the last search again; it closes on Escape or a click outside it.
Popup {
    id: dialog
    objectName: "searchDialog"

    parent: Overlay.overlay
    x: 200
    y: 200
    width: parent ? parent.width - 400 : 0
    height: parent ? parent.height - 200 : 0
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle { color: "#66000000" }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 120 }
    }

    background: Shape {
        id: shape
        readonly property real rx: 20
        readonly property real ry: 10
        ShapePath {
            fillColor: "#8d383838"
            strokeWidth: -1
            startX: 0; startY: shape.ry
            PathArc { x: shape.rx; y: 0; radiusX: shape.rx; radiusY: shape.ry }
            PathLine { x: shape.width - shape.rx; y: 0 }
            PathArc { x: shape.width; y: shape.ry; radiusX: shape.rx; radiusY: shape.ry }
            PathLine { x: shape.width; y: shape.height }
            PathLine { x: 0; y: shape.height }
            PathLine { x: 0; y: shape.ry }
        }
    }

    contentItem: Item {
        Rectangle {
            anchors { fill: parent; leftMargin: 20; topMargin: 20; rightMargin: 20 }
            gradient: Gradient {
                GradientStop { position: 0; color: "#ff000000" }
                GradientStop { position: 1; color: "#11000000" }
            }
            Loader {
                anchors.fill: parent
                active: dialog.visible
                focus: true
                sourceComponent: SearchField { focus: true }
            }
        }
    }
}
