import QtQuick
import QtQuick.Controls
import Vorlane

// A flat button of text: black text on a near-black face unless given
// other colours. Tab reaches it; Enter or Return presses it.
AbstractButton {
    id: button

    property color textColor: "black"
    property color face: "#ff0f0f0f"

    padding: 8
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Button
    Accessible.name: text
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    contentItem: Text {
        text: button.text
        color: button.textColor
        font.family: "Jost"
        font.pixelSize: 15
        font.weight: Font.Medium
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignHCenter
    }
    background: Rectangle {
        radius: 4
        color: button.face
        opacity: button.pressed ? 0.7 : button.hovered ? 0.85 : 1
    }
    FocusRing { inset: -3 }
}
