import QtQuick
import Vorlane

// The player's video, letterboxed on black. `surface` is the player's one
// video surface; this view draws its texture, so every place that shows
// the video shares one render.
Rectangle {
    id: view
    property Item surface
    color: "black"

    ShaderEffect {
        readonly property Item source: view.surface
        visible: view.surface !== null
        anchors.centerIn: parent
        width: Math.min(parent.width, parent.height * Media.playerVideoView.shownAspectRatio)
        height: width / Media.playerVideoView.shownAspectRatio
    }
}
