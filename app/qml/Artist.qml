import QtQuick
import QtQuick.Controls
import Vorlane

// Everything of one album artist: the strip of their album covers and,
// below it, the album picked in it (heading, the cover that plays the whole
// album, the track list). On a desktop-sized window an empty column of one
// share stands left of the page's five.
Item {
    id: artist

    property PendingItems albums
    property var item

    readonly property bool desktop: Adaptive.isDisplayDesktop(Window.width)

    ArtistState {
        id: artistState
        objectName: "artistState"
        library: Library
        albums: artist.albums
        item: artist.item
        onPlayRequested: (paths, start) => Media.loadMediaList(paths, start)
    }

    Item {
        id: body
        x: artist.desktop ? artist.width / 6 : 0
        width: artist.width - x
        height: artist.height

        // The album strip, with 20 padding around it.
        Item {
            id: stripBox
            anchors.horizontalCenter: parent.horizontalCenter
            width: artistState.stripWidth + 40
            height: 120 + 40
            ImageRange {
                id: strip
                objectName: "artistStrip"
                x: 20
                y: 20
                width: artistState.stripWidth
                height: 120
                cellHeight: 120
                cellWidth: 120
                showers: artistState.showers
                index: artistState.startIndex
                controller: artistState.controller
                sharesMark: false
                onSelect: (i) => artistState.select(i)
            }
        }

        // The album detail, for the album shown.
        Row {
            objectName: "albumDetail"
            anchors { left: parent.left; right: parent.right; top: stripBox.bottom; bottom: parent.bottom }

            // The information panel; its content may overflow it.
            Item {
                id: info
                objectName: "albumInfo"
                width: artist.desktop ? 400 : 200
                height: parent.height
                Behavior on width { NumberAnimation { duration: 300 } }

                Column {
                    x: 29
                    spacing: 0
                    Text {
                        objectName: "albumHeading"
                        text: artistState.current.ixd.album
                        color: "white"
                        font.family: "Jost"
                        font.pixelSize: 20
                        font.weight: 700
                    }
                    Text {
                        text: artistState.current.ixd.albumArtist
                        color: "white"
                        font.family: "Jost"
                        font.pixelSize: 14
                    }
                    Text {
                        text: artistState.current.ixd.detail
                        color: "white"
                        font.family: "Jost"
                        font.pixelSize: 14
                    }
                    Item { width: 1; height: 20 }
                    ShowerImage {
                        objectName: "albumCover"
                        width: 399
                        height: 399
                        shower: artistState.current.shower
                        decodeHeight: 399
                        draggable: true
                        radius: 4
                        TapHandler { onTapped: artistState.play() }
                    }
                    Text {
                        objectName: "albumCaption"
                        width: 399
                        text: artistState.caption
                        color: "#b2ffffff"
                        horizontalAlignment: Text.AlignHCenter
                        font.family: "Jost"
                        font.pixelSize: 14
                    }
                }
            }

            // The track list.
            Item {
                width: parent.width - info.width
                height: parent.height
                readonly property PendingItems tracks: artistState.tracks

                BusyIndicator {
                    anchors.centerIn: parent
                    running: visible
                    visible: parent.tracks.status === PendingItems.Loading
                }
                EmptyIcon {
                    anchors.fill: parent
                    visible: parent.tracks.status === PendingItems.Failed
                }
                ListView {
                    objectName: "trackList"
                    anchors.fill: parent
                    visible: parent.tracks.status === PendingItems.Ready
                    clip: true
                    model: parent.tracks.rows
                    delegate: SongCard { width: ListView.view.width }
                }
            }
        }
    }
}
