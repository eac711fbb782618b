import QtQuick
import QtQuick.Controls
import Vorlane

// Everything of one album artist: the strip of their album covers and,
// below it, the album picked in it (heading, the cover that plays the whole
// album, the track list). On a desktop-sized window an empty column of one
// share stands left of the page's five. Tab goes from the strip to the
// cover and on to the track list.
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
                // Tab reaches the strip; the arrow keys page it.
                activeFocusOnTab: true
                Accessible.role: Accessible.List
                Accessible.name: qsTr("Albums")
                FocusRing {}
            }
        }

        // The album detail, for the album shown.
        Row {
            objectName: "albumDetail"
            anchors { left: parent.left; right: parent.right; top: stripBox.bottom; bottom: parent.bottom }

            // The information panel: the album's heading, its cover and the
            // caption, 29 in from either side. The cover is 399 square where
            // the panel has room for it, and smaller where it has not, so it
            // never runs under the track list or past the window's bottom.
            Item {
                id: info
                objectName: "albumInfo"
                width: artist.desktop ? 400 : 200
                height: parent.height
                clip: true
                Behavior on width { NumberAnimation { duration: 300 } }

                readonly property real coverSide:
                    Math.max(0, Math.min(399, width - 58, height - heading.height - 20 - caption.height))

                Column {
                    x: 29
                    width: info.width - 58
                    spacing: 0
                    Column {
                        id: heading
                        width: parent.width
                        Text {
                            objectName: "albumHeading"
                            width: parent.width
                            text: artistState.current.ixd.album
                            color: "white"
                            elide: Text.ElideRight
                            font.family: "Jost"
                            font.pixelSize: 20
                            font.weight: 700
                        }
                        Text {
                            width: parent.width
                            text: artistState.current.ixd.albumArtist
                            color: "white"
                            elide: Text.ElideRight
                            font.family: "Jost"
                            font.pixelSize: 14
                        }
                        Text {
                            width: parent.width
                            text: artistState.current.ixd.detail
                            color: "white"
                            elide: Text.ElideRight
                            font.family: "Jost"
                            font.pixelSize: 14
                        }
                    }
                    Item { width: 1; height: 20 }
                    ShowerImage {
                        objectName: "albumCover"
                        width: info.coverSide
                        height: info.coverSide
                        shower: artistState.current.shower
                        decodeHeight: 399
                        draggable: true
                        radius: 4
                        TapHandler { onTapped: artistState.play() }
                        activeFocusOnTab: true
                        Keys.onReturnPressed: artistState.play()
                        Keys.onEnterPressed: artistState.play()
                        Accessible.role: Accessible.Button
                        Accessible.name: qsTr("Play %1").arg(artistState.current.ixd.album)
                        FocusRing {}
                    }
                    Text {
                        id: caption
                        objectName: "albumCaption"
                        width: info.coverSide
                        text: artistState.caption
                        color: "#b2ffffff"
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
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
                SongList {
                    objectName: "trackList"
                    anchors.fill: parent
                    visible: parent.tracks.status === PendingItems.Ready
                    rows: parent.tracks.rows
                    Accessible.name: qsTr("Tracks")
                }
            }
        }
    }
}
