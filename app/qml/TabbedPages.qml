import QtQuick
import Vorlane

// The library home.
// SEAM: stands in for the tabbed library home of the library issue, which
// replaces this file (the vertical tab bar and the four group views). Until
// then the home shows the empty state.
Item {
    EmptyIcon { anchors.fill: parent }
}
