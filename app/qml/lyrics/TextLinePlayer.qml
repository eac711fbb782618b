import QtQuick
import Vorlane

// The header's lyric line: the current line of the lyric, scaled to fit;
// without one (no lyric, no current line, a blank line) the artist and the
// title of the item now playing (a video opened where it was stopped says
// so in place of the artist for a few seconds; a click there plays it from
// the start); in place of both, the note that the file opened cannot play.
Item {
    id: linePlayer

    readonly property bool showsNote: Media.playbackProblem.length > 0
    readonly property bool showsLine: !showsNote && LyricPlayer.currentText.length > 0

    implicitWidth: 400
    implicitHeight: 100

    Text {
        objectName: "lineProblem"
        visible: linePlayer.showsNote
        width: linePlayer.width
        height: 100
        text: Media.playbackProblem
        color: "white"
        font.family: "Jost"
        font.weight: Font.Bold
        font.pixelSize: 20
        wrapMode: Text.WordWrap
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
    Column {
        visible: !linePlayer.showsLine && !linePlayer.showsNote
        width: linePlayer.width
        Item { width: 1; height: 10 }
        Text {
            objectName: "lineArtist"
            width: parent.width
            text: Media.resumeNotice.length > 0 ? Media.resumeNotice + qsTr(" · Start over")
                                                : Media.nowPlayingMetad.ixd.artist
            color: "white"
            font.family: "Jost"
            font.weight: Font.Bold
            font.pixelSize: 14
            lineHeight: 1.0
            elide: Text.ElideRight

            HoverHandler {
                enabled: Media.resumeNotice.length > 0
                cursorShape: Qt.PointingHandCursor
            }
            TapHandler {
                enabled: Media.resumeNotice.length > 0
                onTapped: Media.startOver()
            }
        }
        Text {
            objectName: "lineTitle"
            width: parent.width
            text: Media.nowPlayingMetad.ixd.title
            color: "white"
            font.family: "Jost"
            font.weight: Font.Bold
            font.pixelSize: 55
            elide: Text.ElideRight
        }
    }
    Text {
        objectName: "lineText"
        visible: linePlayer.showsLine
        width: linePlayer.width
        height: 100
        text: LyricPlayer.currentText
        color: "white"
        font.family: "Jost"
        font.weight: Font.Bold
        font.pixelSize: 55
        fontSizeMode: Text.Fit
        minimumPixelSize: 8
        wrapMode: Text.NoWrap
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignVCenter
    }
}
