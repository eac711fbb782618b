import QtQuick
import QtQuick.Controls
import Vorlane

// The search text and, under it, the matching items. Every change of the
// text searches; a result list of another length blinks out and fades back
// in over 300 ms, one of the same length is replaced in place. Made anew
// each time the dialog opens, it searches the last text again. Down or Tab
// from the text goes to the results.
FocusScope {
    id: searchField

    SearchState {
        id: search
        objectName: "searchState"
        library: Library
        onHiddenChanged: {
            fadeIn.stop()
            if (hidden)
                results.opacity = 0
            else
                fadeIn.start()
        }
    }

    Column {
        anchors { fill: parent; margins: 30 }
        spacing: 0

        TextField {
            id: field
            objectName: "searchField"
            width: parent.width
            focus: true
            text: Library.searchText
            placeholderText: qsTr("Search Here...")
            placeholderTextColor: "#80ffffff"
            color: "white"
            font.family: "Jost"
            font.pixelSize: 18
            selectByMouse: true
            onTextEdited: search.edit(text)
            Accessible.name: qsTr("Search")
            // Down goes on to the results.
            KeyNavigation.down: results
            background: Rectangle {
                implicitHeight: 44
                color: "transparent"
                Rectangle {
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                    height: field.activeFocus ? 2 : 1
                    color: field.activeFocus ? "#ffffffff" : "#66ffffff"
                }
            }
        }

        SongList {
            id: results
            objectName: "searchResults"
            width: parent.width
            height: parent.height - field.height
            cacheBuffer: 0
            rows: search.results
            Accessible.name: qsTr("Results")
            // Tab or Down from the field; Up from the first result goes
            // back to it.
            KeyNavigation.up: field
            KeyNavigation.priority: KeyNavigation.AfterItem
            NumberAnimation {
                id: fadeIn
                target: results
                property: "opacity"
                from: 0
                to: 1
                duration: 300
            }
        }
    }
}
