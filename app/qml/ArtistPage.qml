import QtQuick
import QtQuick.Controls
import Vorlane

// The artist page: the albums of one album artist and the album shown first.
// SEAM: stands in for the artist page issue's view (the album strip, the
// album detail and its tracks), which replaces this file. Until then it
// shows the spinner while the albums are asked, the empty state when that
// fails, and otherwise the artist's name and album count.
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
    Column {
        anchors.centerIn: parent
        spacing: 10
        visible: page.albums && page.albums.status === PendingItems.Ready
        Text {
            objectName: "artistName"
            anchors.horizontalCenter: parent.horizontalCenter
            text: page.item ? Library.artistLabel(page.item.ixd.albumArtist) : ""
            color: "white"
            font.family: "Jost"
            font.pixelSize: 20
            font.weight: Font.Bold
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: page.albums ? qsTr("%n album(s)", "", page.albums.count) : ""
            color: "#b3ffffff"
            font.family: "Jost"
            font.pixelSize: 15
        }
    }
}
