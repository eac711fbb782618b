import QtQuick
import Vorlane

// The volume control: a mute toggle, and a slider that appears and widens
// the control while the pointer is over it.
Item {
    id: control

    objectName: "volumeSlider"
    width: volumeState.shownWidth + 10
    implicitHeight: 44
    Behavior on width { NumberAnimation { duration: 100 } }

    VolumeSliderState {
        id: volumeState
        media: Media
        hovering: hover.hovered
    }
    HoverHandler { id: hover }

    IconButton {
        id: muteButton
        objectName: "muteButton"
        anchors.verticalCenter: parent.verticalCenter
        glyph: volumeState.glyph
        label: qsTr("Mute")
        onClicked: volumeState.toggleMute()
    }
    SliderTrack {
        anchors { left: muteButton.right; leftMargin: 5; right: parent.right; rightMargin: 10 }
        anchors.verticalCenter: parent.verticalCenter
        height: 30
        sliderState: volumeState
        label: qsTr("Volume")
        opacity: volumeState.hovering ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 300 } }
    }
}
