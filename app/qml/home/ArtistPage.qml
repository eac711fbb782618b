import QtQuick
import QtQuick.Controls
import Vorlane

// The artist page: a spinner while the artist's albums are asked, the empty
// state when that gives no result, then the artist view.
Item {
    id: page

    property PendingItems albums
    property var item

    BusyIndicator {
        anchors.centerIn: parent
        running: visible
        visible: page.albums && page.albums.status === PendingItems.Loading
    }
    EmptyIcon {
        anchors.fill: parent
        visible: page.albums && page.albums.status === PendingItems.Failed
    }
    Loader {
        anchors.fill: parent
        active: page.albums && page.albums.status === PendingItems.Ready
        sourceComponent: Artist {
            albums: page.albums
            item: page.item
        }
    }
}
