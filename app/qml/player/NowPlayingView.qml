import QtQuick
import Vorlane

// What is open now: the video, the picture, or nothing, as the controller
// says. As wide as its height and the aspect ratio make it.
Item {
    id: now

    // The view made for what shows now; null while nothing does.
    readonly property Item view: loader.item
    readonly property bool underlaid: Media.playerVideoView.video && loader.item !== null && loader.item.underlaid

    implicitWidth: height * Media.playerVideoView.shownAspectRatio

    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: Media.playerVideoView.video ? videoView
                         : Media.playerVideoView.zoomable ? imageView
                         : Media.playerVideoView.picture ? pictureView
                         : null
    }
    Component {
        id: videoView
        VideoView { surface: Media.videoSurface }
    }
    Component {
        id: imageView
        ImageView { source: Media.playerVideoView.source }
    }
    Component {
        id: pictureView
        PictureView { source: Media.playerVideoView.source }
    }
}
