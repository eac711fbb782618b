import QtQuick
import QtQuick.Shapes
import Vorlane

// The now-playing header of the main page, 200 high.
// SEAM: stands in for the header of the player screen issue, which replaces
// this file (live preview, lyric line, time, play/pause, volume, position).
// What is here is the header with nothing playing: the background band and
// an empty preview ("?") whose taps already navigate.
Item {
    id: top

    // true: the preview opens the player page; false: it goes back.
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
        width: 150
        height: 150

        Shape {
            anchors.fill: parent
            ShapePath {
                strokeWidth: -1
                fillGradient: RadialGradient {
                    centerX: 75; centerY: 75; centerRadius: 75
                    focalX: 75; focalY: 75
                    GradientStop { position: 0; color: "#ff161616" }
                    GradientStop { position: 1; color: "#ff252525" }
                }
                startX: 0; startY: 0
                PathLine { x: 150; y: 0 }
                PathLine { x: 150; y: 150 }
                PathLine { x: 0; y: 150 }
                PathLine { x: 0; y: 0 }
            }
        }
        Text {
            anchors.centerIn: parent
            text: "?"
            color: "#66ffffff"
            font.family: "Jost"
            font.pixelSize: 28
        }
        TapHandler {
            onTapped: top.fullTop ? Navigation.gotoPage(playerPage) : Navigation.goback()
        }
    }

    Component {
        id: playerPage
        WindowAppFocusPage {}
    }
}
