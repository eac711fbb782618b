import QtQuick
import Vorlane

// A history or shows card: the item's picture covering the whole cell;
// a click, or Enter while it has the keyboard, opens the item.
Item {
    id: card

    property var item

    objectName: "imageCard"

    function open() { Media.loadMedia(card.item.ixd.path) }

    clip: true
    activeFocusOnTab: true
    Keys.onReturnPressed: card.open()
    Keys.onEnterPressed: card.open()
    ShowerImage {
        anchors.fill: parent
        shower: card.item.shower
        decodeHeight: 250
        fillMode: Image.PreserveAspectCrop
    }
    TapHandler {
        onTapped: card.open()
    }
    FocusRing { inset: 2 }
    Accessible.role: Accessible.Button
    Accessible.name: card.item.ixd.title
}
