import QtQuick
import Vorlane

// A list of songs, one SongCard a row (the artist page's tracks, the search
// results). Tab reaches it, and the current row is framed while it has the
// keyboard: the first row at first, then the one the arrow keys, Home and
// End lead to (ItemList::step); Enter or Return plays it as a click on its
// thumbnail does. A key that leads before the first row or past the last is
// left to the owner.
ListView {
    id: list

    property ItemList rows

    model: list.rows
    clip: true
    delegate: SongCard { width: ListView.view.width }
    activeFocusOnTab: true
    // The rows say where a key leads, not the view.
    keyNavigationEnabled: false
    Accessible.role: Accessible.List

    // The row the keyboard is on, as the list takes it and as its rows
    // change under it.
    function keepRow() {
        if (list.activeFocus && list.rows)
            list.currentIndex = list.rows.keyboardRow(list.currentIndex)
    }
    onActiveFocusChanged: keepRow()
    onCountChanged: keepRow()

    Keys.onPressed: (event) => {
        if (!list.rows) {
            event.accepted = false
        } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            if (list.currentItem)
                list.currentItem.open()
            event.accepted = list.currentItem !== null
        } else {
            const to = list.rows.step(list.currentIndex, event.key, event.modifiers)
            if (to >= 0)
                list.currentIndex = to
            event.accepted = to >= 0
        }
    }
}
