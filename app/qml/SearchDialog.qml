import QtQuick
import QtQuick.Controls
import Vorlane

// The search dialog, modal over the current page: inset 200 from the left,
// top and right, reaching the bottom edge, top corners rounded.
// SEAM: the search issue replaces the field below with SearchField (the
// shared search text, the query on every change, the result rows). The
// dialog itself is real: it opens modally and closes on Escape or a click
// outside it.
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

    // Top corners rounded (20 across, 10 down), bottom corners square.
    background: Item {
        clip: true
        Rectangle {
            width: parent.width
            height: parent.height + 20
            radius: 14
            color: "#8d383838"
        }
    }

    contentItem: Item {
        Rectangle {
            anchors { fill: parent; leftMargin: 20; topMargin: 20; rightMargin: 20 }
            gradient: Gradient {
                GradientStop { position: 0; color: "#ff000000" }
                GradientStop { position: 1; color: "#11000000" }
            }

            TextField {
                id: field
                objectName: "searchField"
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 30 }
                focus: true
                placeholderText: qsTr("Search Here...")
                placeholderTextColor: "#80ffffff"
                color: "white"
                font.family: "Jost"
                font.pixelSize: 18
                selectByMouse: true
                background: Rectangle {
                    implicitHeight: 44
                    color: "transparent"
                    Rectangle {
                        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                        height: field.activeFocus ? 2 : 1
                        color: field.activeFocus ? "#ffffffff" : "#66ffffff"
                    }
                }
            }
        }
    }
}
