import QtQuick
import Vorlane

// The keyboard focus ring: a white frame just outside its parent, shown
// while the parent (or the given target) has the active focus and the
// keyboard is in use (FocusRings: a click hides the rings until the next
// key).
Rectangle {
    id: ring

    property Item target: parent
    property real inset: -3

    anchors { fill: parent; margins: ring.inset }
    visible: FocusRings.shown && (ring.target ? ring.target.activeFocus : false)
    z: 100
    radius: 6
    color: "transparent"
    border.width: 2
    border.color: "white"
}
