import QtQuick
import Vorlane

// Thin strips along the window's edges and corners that hand a resize to the
// window manager. Off while the window is maximised.
Item {
    id: edges

    readonly property int thickness: 4
    readonly property int corner: 10
    enabled: edges.Window.window ? edges.Window.window.visibility !== Window.Maximized
                                   && edges.Window.window.visibility !== Window.FullScreen : false

    component Edge: Item {
        id: edge
        property int sides
        property int cursor
        Accessible.role: Accessible.Grip
        Accessible.name: qsTr("Resize the window")
        HoverHandler { cursorShape: edge.cursor }
        PointHandler {
            onActiveChanged: if (active) WindowFrame.startResize(edge.Window.window, edge.sides)
        }
    }

    Edge { sides: Qt.LeftEdge; cursor: Qt.SizeHorCursor
           x: 0; y: edges.corner; width: edges.thickness; height: edges.height - 2 * edges.corner }
    Edge { sides: Qt.RightEdge; cursor: Qt.SizeHorCursor
           x: edges.width - width; y: edges.corner; width: edges.thickness; height: edges.height - 2 * edges.corner }
    // Stops short of the window buttons, which reach the top edge.
    Edge { sides: Qt.TopEdge; cursor: Qt.SizeVerCursor
           x: edges.corner; y: 0; width: edges.width - edges.corner - 150; height: edges.thickness }
    Edge { sides: Qt.BottomEdge; cursor: Qt.SizeVerCursor
           x: edges.corner; y: edges.height - height; width: edges.width - 2 * edges.corner; height: edges.thickness }
    Edge { sides: Qt.TopEdge | Qt.LeftEdge; cursor: Qt.SizeFDiagCursor
           x: 0; y: 0; width: edges.corner; height: edges.corner }
    Edge { sides: Qt.TopEdge | Qt.RightEdge; cursor: Qt.SizeBDiagCursor
           x: edges.width - width; y: 0; width: edges.thickness; height: edges.thickness }
    Edge { sides: Qt.BottomEdge | Qt.LeftEdge; cursor: Qt.SizeBDiagCursor
           x: 0; y: edges.height - height; width: edges.corner; height: edges.corner }
    Edge { sides: Qt.BottomEdge | Qt.RightEdge; cursor: Qt.SizeFDiagCursor
           x: edges.width - width; y: edges.height - height; width: edges.corner; height: edges.corner }
}
