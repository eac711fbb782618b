import QtQuick
import Vorlane

// The title bar: the move area over all free width (drag moves the window,
// double click maximises or restores it, wherever the page beneath has no
// control of its own), a 12-pixel gap that is not part of it, and the window
// buttons, all aligned to the top edge.
Item {
    id: bar
    height: 50

    WindowMoveArea {
        id: moveArea
        objectName: "moveArea"
        anchors { left: parent.left; top: parent.top; right: gap.left }
        height: 50
    }

    // dragtarget: draws nothing, takes no part in moving.
    Item {
        id: gap
        anchors { top: parent.top; right: buttons.left }
        width: 12
        height: 26
    }

    WindowButtons {
        id: buttons
        anchors { top: parent.top; right: parent.right }
    }
}
