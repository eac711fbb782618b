import QtQuick
import Vorlane

// The player screen.
// SEAM: stands in for the player screen issue's VideoScreen (the video or
// picture, its control area and file strip, and the playback keys), which
// replaces this file. Until then it shows what it shows with nothing open.
FocusScope {
    Text {
        anchors.centerIn: parent
        text: qsTr("Wait")
        color: "#66ffffff"
        font.family: "Jost"
        font.pixelSize: 18
    }
}
