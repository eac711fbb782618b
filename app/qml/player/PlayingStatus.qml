import QtQuick
import Vorlane

// The now-playing status of the player page's back bar: the title, and
// below it artist, album and album artist; the second line opens the album
// artist's page.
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
}
