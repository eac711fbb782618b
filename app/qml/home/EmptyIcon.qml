import QtQuick
import Vorlane

// The placeholder of the library views where they have nothing to show,
// centred in the space it is given.
Item {
    Text {
        anchors.centerIn: parent
        text: Styles.emptyIcon.glyph
        font.family: Styles.emptyIcon.family
        font.pixelSize: Styles.emptyIcon.pixelSize
        color: Styles.emptyIcon.color
    }
}
