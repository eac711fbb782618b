import QtQuick

// The now-playing status of the player page's back bar.
// SEAM: stands in for the player controls issue's PlayingStatus (title and
// artist link), which replaces this file. Empty while nothing plays.
Item {
    implicitWidth: 0
    implicitHeight: 40
}
