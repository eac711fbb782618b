import QtQuick
import QtQuick.Layouts
import Vorlane

// The main page. Home layout (withback false): the library home under the
// now-playing header. Sub-page layout (withback true): a back button on the
// left and the given page in the middle. Both offer search (button and
// Ctrl+F while the focus is inside the page) and settings.
FocusScope {
    id: vorlane

    property bool withback: false
    // Handed to the header: true, its taps open the player page and the text
    // view; false, they go back.
    property bool fullTop: true
    // The page shown in the middle in the sub-page layout.
    default property alias page: middle.data

    anchors.fill: parent
    focus: true

    VorlaneState {
        id: pageState
        onShowsearch: vorlane.opensearch()
    }
    Keys.onPressed: (event) => { event.accepted = pageState.key(event.key, event.modifiers) }

    function onsetting() { Navigation.gotoPage(settingsPage) }
    // The search dialog is made at its first opening and kept.
    function opensearch() {
        searchDialog.active = true
        searchDialog.item.open()
    }

    // The now-playing header, 200 high: its top 50 pixels lie under the
    // title bar, its lower 50 over the top of the body (drawn above it).
    // First in the page, so Tab reaches its controls before the body's.
    Top {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        z: 1
        height: 200
        fullTop: vorlane.fullTop
    }

    // gridpage: the body, 150 pixels below the top edge.
    RowLayout {
        id: gridpage
        objectName: "gridpage"
        anchors { fill: parent; topMargin: 150 }
        spacing: 0

        // Left: the library home, or the back panel of a sub-page. A
        // sub-page builds no home (which would ask the index for its tab).
        Loader {
            objectName: "home"
            active: !vorlane.withback
            visible: active
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: TabbedPages {}
        }
        Side {
            visible: vorlane.withback
            leftEdge: true
            alignment: Qt.AlignVCenter
            Layout.fillHeight: true
            BackButton {
                objectName: "sideBackButton"
                onClicked: Navigation.goback()
            }
        }

        // Middle: the sub-page.
        FocusScope {
            id: middle
            visible: vorlane.withback
            focus: true
            Layout.fillWidth: true
            Layout.fillHeight: true
        }

        // Right: search and settings, at the bottom.
        Side {
            alignment: Qt.AlignBottom
            Layout.fillHeight: true
            Item { width: 1; height: 15 }
            IconButton {
                objectName: "searchButton"
                glyph: "\ue84c"
                label: qsTr("Search")
                onClicked: vorlane.opensearch()
            }
            Item { width: 1; height: 20 }
            IconButton {
                objectName: "settingsButton"
                glyph: "\ue84d"
                label: qsTr("Settings")
                onClicked: vorlane.onsetting()
            }
            Item { width: 1; height: 30 }
        }
    }

    Loader {
        id: searchDialog
        active: false
        // Closed, the dialog gives the keys back to the page, so Ctrl+F
        // opens it again.
        sourceComponent: SearchDialog { onClosed: vorlane.forceActiveFocus() }
    }

    Component {
        id: settingsPage
        BackButtonPage {
            heading: qsTr("Settings")
            Settings {}
        }
    }
}
