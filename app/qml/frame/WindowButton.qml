import QtQuick
import Vorlane

// One window button in the frame's standard size, coloured by pointer state.
Item {
    id: button

    // "minimize", "maximize", "restore" or "close".
    property string glyph
    // A ButtonColors value of Styles.
    property var colors
    signal clicked()

    Accessible.role: Accessible.Button
    Accessible.name: ({ minimize: qsTr("Minimize"), maximize: qsTr("Maximize"),
                        restore: qsTr("Restore"), close: qsTr("Close") })[button.glyph] || ""
    Accessible.onPressAction: button.clicked()

    readonly property color iconColor: mouse.pressed ? colors.iconPressed
                                       : mouse.containsMouse ? colors.iconHover : colors.icon

    width: 46
    height: 32

    Rectangle {
        anchors.fill: parent
        color: mouse.pressed ? button.colors.backgroundPressed
               : mouse.containsMouse ? button.colors.backgroundHover : button.colors.background
    }

    Item {
        id: icon
        width: 10
        height: 10
        anchors.centerIn: parent

        // minimise: one line
        Rectangle {
            visible: button.glyph === "minimize"
            width: 10; height: 1; y: 5
            color: button.iconColor
        }
        // maximise: a square
        Rectangle {
            visible: button.glyph === "maximize"
            anchors.fill: parent
            color: "transparent"
            border.width: 1
            border.color: button.iconColor
        }
        // restore: a square with another behind it
        Item {
            visible: button.glyph === "restore"
            anchors.fill: parent
            Rectangle { x: 2; y: 0; width: 8; height: 1; color: button.iconColor }
            Rectangle { x: 9; y: 0; width: 1; height: 8; color: button.iconColor }
            Rectangle {
                x: 0; y: 2; width: 8; height: 8
                color: "transparent"
                border.width: 1
                border.color: button.iconColor
            }
        }
        // close: a cross
        Repeater {
            model: button.glyph === "close" ? [45, -45] : []
            Rectangle {
                required property int modelData
                width: 14; height: 1
                anchors.centerIn: parent
                rotation: modelData
                antialiasing: true
                color: button.iconColor
            }
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
}
