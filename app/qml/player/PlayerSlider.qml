import QtQuick
import Vorlane

// The position bar. It seeks only when released; while dragged it shows the
// drag position and a white thumb.
SliderTrack {
    id: bar

    property bool thick: false

    objectName: "playerSlider"
    label: qsTr("Position")
    sliderState: PlayerSliderState { id: positionState; media: Media }
    enabled: positionState.hasRange
    trackHeight: thick ? 10 : 5
    activeColor: thick ? "#e1ffffff" : "#ffffffff"
    inactiveColor: "#63000000"
    thumbShown: positionState.dragging
}
