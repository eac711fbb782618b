import QtQuick
import Vorlane

// What is open now: the video, the picture, or nothing. As wide as its
// height and the view's aspect ratio make it.
Item {
    implicitWidth: height * Media.playerVideoView.shownAspectRatio

    ViewHost {
        anchors.fill: parent
        content: Media.playerVideoView.content
    }
}
