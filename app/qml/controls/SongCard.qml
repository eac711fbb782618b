import QtQuick
import Vorlane

// One row of a song list (artist page, search): the thumbnail, which plays
// the item when clicked, the title over the artist, and the side note.
// In a list that has the keyboard, the current row has it and is framed;
// Enter on the list plays it (see open()).
Item {
    id: card

    required property var item

    objectName: "songCard"
    // What a click on the thumbnail does.
    function open() { Media.loadMedia(card.item.ixd.path) }

    Accessible.role: Accessible.ListItem
    Accessible.name: card.item.ixd.title

    implicitHeight: 70 + 10
    implicitWidth: 400

    Rectangle {
        anchors { fill: parent; margins: 5 }
        radius: 5
        color: "#1f383838"
        clip: true

        Row {
            anchors { fill: parent; leftMargin: 20; rightMargin: 20 }
            spacing: 0

            ShowerImage {
                id: thumb
                objectName: "songThumbnail"
                anchors.verticalCenter: parent.verticalCenter
                width: 50
                height: 50
                shower: card.item.shower
                decodeHeight: 250
                draggable: true
                radius: 4
                fillMode: Image.PreserveAspectCrop
                TapHandler {
                    // Takes the press for itself: in the search dialog a
                    // handler of the page behind would otherwise see the
                    // same tap and open its own item too.
                    gesturePolicy: TapHandler.ReleaseWithinBounds
                    onTapped: card.open()
                }
            }
            Item { width: 10; height: 1 }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - thumb.width - 10 - note.width - 10
                Text {
                    width: parent.width
                    text: card.item.ixd.title
                    color: "white"
                    font.family: "Jost"
                    font.pixelSize: 15
                    elide: Text.ElideRight
                }
                Text {
                    width: parent.width
                    text: card.item.ixd.artist
                    color: "#99ffffff"
                    font.family: "Jost"
                    font.pixelSize: 13
                    elide: Text.ElideRight
                }
            }
            Text {
                id: note
                anchors.verticalCenter: parent.verticalCenter
                text: card.item.ixd.sideNote
                color: "#99ffffff"
                font.family: "Jost"
                font.pixelSize: 13
            }
            Item { width: 10; height: 1 }
        }
    }
    // The list hands the keyboard to its current row.
    FocusRing { inset: 2 }
}
