import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vorlane

// The control panel under the picture: play/pause and the position bar.
RowLayout {
    spacing: 12
    height: 48

    Button {
        text: Media.isplaying ? "\u23F8" : "\u25B6"
        flat: true
        onClicked: Media.setPause(Media.isplaying)
    }
    Slider {
        Layout.fillWidth: true
        from: 0
        to: Media.playerCurrentduration / 1000
        value: pressed ? value : Media.playerPoistionlistener / 1000
        // Playback is touched only when the bar is released.
        onPressedChanged: if (!pressed) Media.seek(value)
    }
}
