import QtQuick
import Vorlane

// An album card: the cover (inset while selected), the album and a link to
// the album artist ("#" when there is none). A click on the cover selects
// the card and plays the item; the link opens the artist page. Tab reaches
// the card, then its link; Enter does what a click on either does.
Item {
    id: card

    property var item

    objectName: "albumCard"

    // What a click on the cover does, and Enter while the card has the
    // keyboard.
    function open() {
        cardState.click()
        Media.loadMedia(card.item.ixd.path)
    }

    activeFocusOnTab: true
    Keys.onReturnPressed: card.open()
    Keys.onEnterPressed: card.open()
    Accessible.role: Accessible.Button
    Accessible.name: card.item.ixd.album

    readonly property real textHeight: 15 + albumText.height + artistText.height

    CardState {
        id: cardState
        kind: CardState.Album
        selection: CardSelection
        path: card.item.ixd.path
    }

    Column {
        anchors.fill: parent

        Item {
            id: coverBox
            objectName: "albumCover"
            width: parent.width
            height: Math.max(0, card.height - card.textHeight)

            ShowerImage {
                id: cover
                anchors.fill: parent
                anchors.margins: cardState.selected ? 4 : 0
                Behavior on anchors.margins { NumberAnimation { duration: 100 } }
                shower: card.item.shower
                decodeHeight: 250
                draggable: true
                radius: 4
            }
            TapHandler {
                onTapped: card.open()
            }
        }
        Item { width: 1; height: 15 }
        Text {
            id: albumText
            width: parent.width
            text: card.item.ixd.album
            color: "white"
            font.family: "Jost"
            font.pixelSize: 17
            font.weight: Font.Medium
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
        }
        Text {
            id: artistText
            objectName: "artistLink"
            width: parent.width
            text: Library.artistLabel(card.item.ixd.albumArtist)
            color: "#b3ffffff"
            font.family: "Jost"
            font.pixelSize: 14
            elide: Text.ElideRight
            function open() { Library.openArtist(card.item) }
            activeFocusOnTab: true
            Keys.onReturnPressed: artistText.open()
            Keys.onEnterPressed: artistText.open()
            Accessible.role: Accessible.Link
            Accessible.name: text
            TapHandler {
                onTapped: artistText.open()
            }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
            FocusRing { inset: -2; radius: 3 }
        }
    }
    FocusRing { inset: -4 }
}
