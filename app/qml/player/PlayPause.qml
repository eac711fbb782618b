import QtQuick
import QtQuick.Controls
import Vorlane

// Play/pause: a pause symbol while playing, a play symbol otherwise. Tab
// reaches it; Enter or Return presses it.
AbstractButton {
    id: button

    // 0 keeps the default size.
    property real iconSize: 0
    readonly property real shownSize: iconSize > 0 ? iconSize : 28

    objectName: "playPause"
    implicitWidth: shownSize + 16
    implicitHeight: shownSize + 16
    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: Media.isplaying ? qsTr("Pause") : qsTr("Play")
    onClicked: Media.setPause(Media.isplaying)
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()

    background: Rectangle {
        radius: width / 2
        color: "white"
        opacity: button.pressed ? 0.18 : button.hovered ? 0.09 : 0
        Behavior on opacity { NumberAnimation { duration: 120 } }
    }
    contentItem: Item {
        Item {
            anchors.centerIn: parent
            width: button.shownSize
            height: button.shownSize

            // Pause: two bars.
            Row {
                visible: Media.isplaying
                anchors.centerIn: parent
                spacing: parent.width * 0.18
                Repeater {
                    model: 2
                    Rectangle {
                        width: button.shownSize * 0.2
                        height: button.shownSize * 0.7
                        radius: 1
                        color: Styles.darktheme().iconColor
                    }
                }
            }
            // Play: a triangle pointing right, painted once per size and
            // colour.
            Canvas {
                id: playSymbol
                visible: !Media.isplaying
                anchors.fill: parent
                readonly property color fill: Styles.darktheme().iconColor
                onFillChanged: requestPaint()
                onPaint: {
                    const context = getContext("2d")
                    context.reset()
                    context.fillStyle = fill
                    context.beginPath()
                    context.moveTo(width * 0.25, height * 0.14)
                    context.lineTo(width * 0.85, height * 0.5)
                    context.lineTo(width * 0.25, height * 0.86)
                    context.closePath()
                    context.fill()
                }
            }
        }
    }
    FocusRing { inset: 0; radius: width / 2 }
}
