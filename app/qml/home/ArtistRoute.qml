import QtQuick
import Vorlane

// The main page holding the artist page, as the album card's link opens it.
WindowAppVorlane {
    id: route

    property PendingItems albums
    property var item

    ArtistPage {
        anchors.fill: parent
        albums: route.albums
        item: route.item
    }
}
