import QtQuick
import QtQuick.Controls
import Vorlane

// A round button with a left-pointing chevron; Tab reaches it, and Enter
// or Return presses it as a click does.
AbstractButton {
    id: button

    property color color: Styles.darktheme().iconColor

    implicitWidth: 44
    implicitHeight: 44
    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Back")
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()

    background: Rectangle {
        radius: width / 2
        color: "white"
        opacity: button.pressed ? 0.18 : button.hovered ? 0.09 : 0
        Behavior on opacity { NumberAnimation { duration: 120 } }
    }
    contentItem: Item {
        // Two strokes meeting at the point of the chevron.
        Repeater {
            model: [45, -45]
            Rectangle {
                required property int modelData
                width: 10; height: 2; radius: 1
                antialiasing: true
                color: button.color
                // No parent while the page is being taken down.
                x: parent ? parent.width / 2 - 3.5 : 0
                y: parent ? parent.height / 2 - 1 : 0
                transformOrigin: Item.Left
                rotation: modelData
            }
        }
    }
    FocusRing { inset: 0; radius: width / 2 }
}
