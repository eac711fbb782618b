import QtQuick
import QtQuick.Controls
import Vorlane

// A round button showing one glyph of the icon font "Customs". It takes
// the keyboard focus by Tab (framed by the focus ring), and Enter or Return
// presses it as a click does.
AbstractButton {
    id: button

    property string glyph
    property string label
    property int glyphSize: 24

    implicitWidth: 44
    implicitHeight: 44
    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: label
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    ToolTip.visible: hovered && label.length > 0
    ToolTip.delay: 600
    ToolTip.text: label

    background: Rectangle {
        radius: width / 2
        color: "white"
        opacity: button.pressed ? 0.18 : button.hovered ? 0.09 : 0
        Behavior on opacity { NumberAnimation { duration: 120 } }
    }
    contentItem: Text {
        text: button.glyph
        font.family: "Customs"
        font.pixelSize: button.glyphSize
        color: Styles.darktheme().iconColor
        opacity: button.enabled ? 1 : 0.4
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    FocusRing { inset: 0; radius: width / 2 }
}
