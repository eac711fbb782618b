import QtQuick
import Vorlane

// The text view page: the now-playing item's lyric inside the main page's
// frame; its header's taps go back.
// SEAM: stands in for the text player's view; its work replaces the
// content below.
WindowAppVorlane {
    topcontrolonly: true

    Text {
        anchors.centerIn: parent
        text: Player.nowTitle
        color: "white"
        font.family: "Jost"
        font.pixelSize: 28
    }
}
