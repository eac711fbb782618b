import QtQuick
import Vorlane

// The whole window takes dropped files (DropTarget). While a drag is over
// it the content is inset by 1 pixel and a grey frame 1 pixel wide shows
// round it; otherwise the content fills the region and its edge is
// 0xFF020202. The change takes 100 ms. A page that shows the video beneath
// the scene (`opaque` false) keeps its transparency: only the grey frame is
// drawn there.
DropTarget {
    id: region

    default property alias content: inner.data
    property bool opaque: true
    // 1 while a drag is over the window, 0 otherwise, animated.
    property real inset: Drops.dropping ? 1 : 0
    Behavior on inset { NumberAnimation { duration: 100 } }

    drops: Drops

    // The pages draw their own black over the middle; what shows of the
    // region is the ring round them.
    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.width: 1
        border.color: Drops.dropping ? "grey" : region.opaque ? "#ff020202" : "transparent"
        Behavior on border.color { ColorAnimation { duration: 100 } }
    }

    Item {
        id: inner
        x: region.inset
        y: region.inset
        width: region.width - 2 * region.inset
        height: region.height - 2 * region.inset
    }
}
