import QtQuick
import Vorlane

// The settings view.
// SEAM: stands in for the settings issue's view (logo, version, the link
// dialog and the index status), which replaces this file.
Item {
    EmptyIcon { anchors.fill: parent }
}
