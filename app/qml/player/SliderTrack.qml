import QtQuick
import Vorlane

// A horizontal slider drawn by the theme's painters. Everything it shows
// and does comes from `sliderState` (a PlayerSliderState or VolumeSliderState):
// the thumb's column, and press/move/release with the pointer's x.
Item {
    id: slider

    required property QtObject sliderState
    property alias trackHeight: track.trackHeight
    property alias activeColor: track.activeColor
    property alias inactiveColor: track.inactiveColor
    property bool thumbShown: true
    // What the slider sets, as a screen reader names it.
    property string label

    Accessible.role: Accessible.Slider
    Accessible.name: label

    implicitHeight: 48

    Binding { target: slider.sliderState; property: "trackWidth"; value: slider.width }

    CustomTrackShape {
        id: track
        anchors.fill: parent
        enabled: slider.enabled
        thumbX: slider.sliderState.thumbX
    }
    CustomTrackThumbShape {
        enabled: slider.enabled
        visible: slider.thumbShown
        width: 20
        height: 20
        x: slider.sliderState.thumbX - width / 2
        anchors.verticalCenter: parent.verticalCenter
    }
    MouseArea {
        anchors.fill: parent
        enabled: slider.enabled
        preventStealing: true
        cursorShape: Qt.PointingHandCursor
        onPressed: (mouse) => slider.sliderState.press(mouse.x)
        onPositionChanged: (mouse) => slider.sliderState.move(mouse.x)
        onReleased: (mouse) => slider.sliderState.release(mouse.x)
        onCanceled: slider.sliderState.release(mouseX)
    }
}
