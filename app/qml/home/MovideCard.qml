import QtQuick
import Vorlane

// A film card: the poster between flexible spaces (inset while selected),
// then the title. A click on the poster selects the card and plays it.
Item {
    id: card

    property var item

    objectName: "filmCard"

    // What a click on the cover does, and Enter while the card has the
    // keyboard.
    function open() {
        cardState.click()
        Media.loadMedia(card.item.ixd.path)
    }

    activeFocusOnTab: true
    Keys.onReturnPressed: card.open()
    Keys.onEnterPressed: card.open()
    Accessible.role: Accessible.Button
    Accessible.name: card.item.ixd.title

    CardState {
        id: cardState
        kind: CardState.Film
        selection: CardSelection
        path: card.item.ixd.path
    }

    Item {
        id: posterBox
        width: parent.width
        height: Math.max(0, card.height - 5 - titleText.height)

        ShowerImage {
            anchors.fill: parent
            anchors.margins: cardState.selected ? 4 : 0
            Behavior on anchors.margins { NumberAnimation { duration: 1000 } }
            shower: card.item.shower
            decodeHeight: 250
            draggable: true
            radius: 4
        }
        TapHandler {
            onTapped: card.open()
        }
    }
    Text {
        id: titleText
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        text: card.item.ixd.title
        color: "white"
        font.family: "Jost"
        font.pixelSize: 17
        font.weight: Font.Medium
        maximumLineCount: 2
        wrapMode: Text.Wrap
        elide: Text.ElideRight
    }
    FocusRing { inset: -4 }
}
