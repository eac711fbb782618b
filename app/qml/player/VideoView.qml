import QtQuick
import Vorlane

// The player's video, letterboxed on black (a sound file's cover in its
// place), with the buffering cue over it.
// `surface` is the player's one video surface; this view shows its frames,
// so every place that shows the video shares one render. A host that fills
// the window with this view and lays nothing opaque over it sets
// `underlay`: a surface that can (OpenGL) then draws straight into the
// window beneath the scene, and this view leaves its place clear.
Rectangle {
    id: view
    objectName: "videoView"
    property Item surface
    property bool underlay: false
    readonly property bool underlaid: underlay && surface !== null && surface.direct
    color: underlaid ? "transparent" : "black"

    Binding {
        target: view.surface
        property: "directHost"
        value: view
        when: view.underlay && view.surface !== null
        restoreMode: Binding.RestoreBindingOrValue
    }

    // The OpenGL surface's texture. (Only OpenGL draws a shader effect; a
    // software surface says so and is shown by the frame below.)
    readonly property bool softwareSurface: surface !== null && surface.software === true
    ShaderEffect {
        readonly property Item source: view.softwareSurface ? null : view.surface
        visible: view.surface !== null && !view.softwareSurface && !view.underlaid
        // Video is opaque: drawn without blending, it hides what lies
        // beneath from the renderer, which then skips filling it.
        blending: false
        anchors.centerIn: parent
        width: Math.min(parent.width, parent.height * Media.playerVideoView.shownAspectRatio)
        height: width / Media.playerVideoView.shownAspectRatio
    }
    VideoFrame {
        objectName: "videoFrame"
        surface: view.softwareSurface ? view.surface : null
        visible: view.softwareSurface
        anchors.centerIn: parent
        width: Math.min(parent.width, parent.height * Media.playerVideoView.shownAspectRatio)
        height: width / Media.playerVideoView.shownAspectRatio
    }

    // A sound file has no picture to play: its cover stands in its place,
    // the picture its card shows.
    Image {
        objectName: "soundCover"
        visible: Media.playerVideoView.hasCover
        anchors.fill: parent
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        sourceSize.height: Math.ceil(height * Screen.devicePixelRatio)
        source: visible ? Media.playerVideoView.cover : ""
    }

    // The buffering cue: while a file starts, its picture stands in for the
    // video; later a small white dot in the bottom-right corner.
    Item {
        objectName: "bufferingCue"
        anchors.fill: parent
        opacity: Media.buffering ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 1000 } }

        Image {
            visible: Player.cueShowsCover
            anchors.centerIn: parent
            height: parent.height
            width: parent.width
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            sourceSize: Thumbnails.screenDecodeSize(Screen.width, Screen.height, Screen.devicePixelRatio)
            source: visible ? Media.nowPlayingMetad.shower.provider : ""
        }
        Rectangle {
            visible: !Player.cueShowsCover
            anchors { right: parent.right; bottom: parent.bottom; margins: 10 }
            width: 10
            height: 10
            radius: 5
            color: "white"
        }
    }
}
