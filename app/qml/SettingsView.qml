import QtQuick
import Vorlane

// The settings view.
// SEAM: stands in for the settings issue's view (logo, version, the link
// dialog and the index status), which replaces this file.
Item {
    anchors.fill: parent
    EmptyIcon { anchors.fill: parent }
}
