import QtQuick
import Vorlane

// A history or shows card: the item's picture covering the whole cell;
// a click opens the item.
Item {
    id: card

    property var item

    clip: true
    ShowerImage {
        anchors.fill: parent
        shower: card.item.shower
        decodeHeight: 250
        fillMode: Image.PreserveAspectCrop
    }
    TapHandler {
        onTapped: Media.loadMedia(card.item.ixd.path)
    }
    Accessible.role: Accessible.Button
    Accessible.name: card.item.ixd.title
}
