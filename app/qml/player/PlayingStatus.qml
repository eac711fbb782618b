import QtQuick
import Vorlane

// The now-playing status of the player page's back bar: the title, and
// below it artist, album and album artist; the second line opens the album
// artist's page. A video opened where it was stopped says so for a few
// seconds, with a way to play it from the start.
Column {
    objectName: "playingStatus"

    Text {
        text: Player.nowTitle
        color: "white"
        font.family: "Jost"
        font.weight: Font.Bold
        font.pixelSize: 16
        style: Text.Outline
        styleColor: "#66000000"
    }
    Text {
        objectName: "artistLink"
        text: Player.nowBelow
        color: "white"
        font.family: "Jost"
        font.pixelSize: 14
        style: Text.Outline
        styleColor: "#66000000"

        HoverHandler { cursorShape: Qt.PointingHandCursor }
        TapHandler { onTapped: Player.openArtist() }
    }
    Row {
        objectName: "resumeNotice"
        spacing: 12
        // The last notice stays while it fades out.
        property string shown: ""
        opacity: Media.resumeNotice.length > 0 ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 400 } }
        Connections {
            target: Media
            function onResumeNoticeChanged() {
                if (Media.resumeNotice.length > 0)
                    parent.shown = Media.resumeNotice
            }
        }
        Component.onCompleted: shown = Media.resumeNotice

        Text {
            text: parent.shown
            color: "white"
            font.family: "Jost"
            font.pixelSize: 14
            style: Text.Outline
            styleColor: "#66000000"
        }
        Text {
            objectName: "startOver"
            text: qsTr("Start over")
            color: "white"
            font.family: "Jost"
            font.weight: Font.Bold
            font.pixelSize: 14
            font.underline: true
            style: Text.Outline
            styleColor: "#66000000"
            Accessible.role: Accessible.Button
            Accessible.name: text

            HoverHandler { cursorShape: Qt.PointingHandCursor }
            TapHandler { onTapped: Media.startOver() }
        }
    }
}
