import QtQuick
import Vorlane

// The now-playing header of the main page, 200 high: a live preview of the
// current picture on the left; on the right the lyric line, the time,
// play/pause, the volume and the position bar, shown while the now-playing
// item has a title. With fullTop the preview opens the player page and the
// lyric line the text view; without, both go back. Tab reaches the preview
// and, while shown, the lyric line and the playing controls; Enter on
// either does what a tap does.
Item {
    id: header

    property bool fullTop: true

    implicitHeight: 200

    Rectangle {
        width: parent.width
        height: 150
        gradient: Gradient {
            GradientStop { position: 0; color: "#ff131313" }
            GradientStop { position: 1; color: "#ff383838" }
        }
    }

    Item {
        id: preview
        objectName: "preview"
        width: 150 * Media.playerVideoView.shownAspectRatio
        height: 150

        RadialShade {
            anchors.fill: parent
            centerColor: "#ff161616"
            edgeColor: "#ff252525"
        }
        NowPlayingView {
            objectName: "playview"
            anchors.fill: parent
        }
        Text {
            anchors.centerIn: parent
            visible: Media.playerVideoView.empty
            text: "?"
            color: "#66ffffff"
            font.family: "Jost"
            font.pixelSize: 28
        }
        // Over the picture, which may itself take presses (an opened
        // picture pans and zooms on the player page): here a tap opens or
        // leaves the player page, and the picture stays as it is.
        MouseArea {
            anchors.fill: parent
            onClicked: preview.open()
            onWheel: (wheel) => wheel.accepted = true
        }
        // Enter while the preview has the keyboard does what a tap does.
        function open() { Player.previewTapped(header.fullTop, playerPage) }
        activeFocusOnTab: true
        Keys.onReturnPressed: preview.open()
        Keys.onEnterPressed: preview.open()
        Accessible.role: Accessible.Button
        Accessible.name: header.fullTop ? qsTr("Open the player") : qsTr("Back")
        FocusRing { inset: 2 }
    }

    Item {
        id: nowPlaying
        objectName: "nowPlaying"
        x: preview.width
        width: header.width - x
        height: header.height
        opacity: Player.nowShown ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 300 } }

        // Made when something is first shown, and kept: until then the
        // window draws none of it.
        Loader {
            anchors.fill: parent
            active: false
            Binding on active { value: true; when: Player.nowShown; restoreMode: Binding.RestoreNone }
            sourceComponent: Item {
                // The current lyric line; without one, the artist and the title.
                TextLinePlayer {
                    objectName: "lyricLine"
                    x: 20
                    y: 0
                    width: Math.min(header.width - 200, nowPlaying.width - 40)
                    // Below the title bar, which takes the presses on the
                    // header's top 50 pixels (a drag there moves the window).
                    // The text view page is named by its file: it holds a main
                    // page, and with it a header, so the header cannot hold it.
                    Item {
                        id: lyricTapArea
                        objectName: "lyricTapArea"
                        anchors { fill: parent; topMargin: 50 }
                        function open() { Player.lyricTapped(header.fullTop, Qt.resolvedUrl("../lyrics/TextViewPage.qml")) }
                        TapHandler { onTapped: lyricTapArea.open() }
                        activeFocusOnTab: true
                        Keys.onReturnPressed: lyricTapArea.open()
                        Keys.onEnterPressed: lyricTapArea.open()
                        Accessible.role: Accessible.Button
                        Accessible.name: header.fullTop ? qsTr("Show the lyrics") : qsTr("Back")
                        FocusRing {}
                    }
                }

                PlayerSlider {
                    y: 120
                    width: nowPlaying.width
                    height: 30
                    thick: true
                }
                Row {
                    x: 20
                    y: 90
                    spacing: 6
                    PlayerTimer { objectName: "timer"; anchors.verticalCenter: parent.verticalCenter }
                    PlayPause { anchors.verticalCenter: parent.verticalCenter }
                    VolumeSlider { anchors.verticalCenter: parent.verticalCenter }
                }
            }
        }
    }

    Component {
        id: playerPage
        WindowAppFocusPage {}
    }
}
