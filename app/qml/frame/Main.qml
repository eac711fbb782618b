import QtQuick
import Vorlane

// The main window. The runner places and shows it.
Window {
    id: window
    color: "black"
    visible: false

    HomePage {
        anchors.fill: parent
        page: Component { WindowApp { autohide: false; Vorlane { withback: false; fullTop: true } } }
    }

    // What the artist links open.
    Component {
        id: artistRoute
        ArtistRoute {}
    }
    Component.onCompleted: Library.artistRoute = artistRoute
}
