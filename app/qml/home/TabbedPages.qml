import QtQuick
import Vorlane

// The library home: a narrow tab bar at the left with the four icon tabs
// (history, albums, shows, films) and beside it the page of the selected
// tab; changing tabs slides the pages vertically. A page is built (and so
// asks the index) each time it is shown.
Item {
    id: home

    readonly property alias tabs: tabState

    LibraryTabs { id: tabState }

    // Desktop-sized windows use the full height; others keep clear of the
    // system's insets at the top and bottom (none reported on desktops).
    readonly property real inset: Adaptive.homeInset(Window.width, 0)

    Row {
        anchors { fill: parent; topMargin: home.inset; bottomMargin: home.inset }

        // The tab strip.
        Item {
            width: 50
            height: parent.height
            Column {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 32
                Item { width: 1; height: 24 }
                Item { width: 1; height: 24 }
                FocusScope {
                    objectName: "tabBar"
                    Accessible.role: Accessible.PageTabList
                    Accessible.name: qsTr("Library")
                    width: 50
                    height: tabColumn.height
                    activeFocusOnTab: true
                    Column {
                        id: tabColumn
                        Repeater {
                            model: tabState.tabs
                            RallyTab {
                                required property var modelData
                                required property int index
                                objectName: "tab" + index
                                glyph: modelData.glyph
                                label: modelData.label
                                isExpanded: tabState.currentIndex === index
                                fadedOpacity: tabState.fadedOpacity
                                fadeDuration: tabState.fadeDuration
                                focus: isExpanded
                                onClicked: tabState.currentIndex = index
                                Keys.onUpPressed: tabState.currentIndex = index - 1
                                Keys.onDownPressed: tabState.currentIndex = index + 1
                            }
                        }
                    }
                }
            }
        }

        // The pages, one below the other, the selected one in view. A
        // plain column rather than a list view: a Flickable keeps the window
        // drawing frames for seconds after it is laid out.
        Item {
            id: pages
            objectName: "pages"
            width: parent.width - 50
            height: parent.height
            clip: true

            // The page at the top of the view, in pages; changing tabs
            // slides it in 300 ms.
            property real position: tabState.currentIndex
            Behavior on position { SmoothedAnimation { duration: 300; velocity: -1 } }

            Repeater {
                model: tabState.count
                delegate: Item {
                    required property int index
                    y: (index - pages.position) * pages.height
                    width: pages.width
                    height: pages.height
                    // As a list view's delegate: a page out of view is gone.
                    // Not read back from visible, which also turns false
                    // while a page pushed over the home hides it: the tab's
                    // page (its answer, its scroll) waits below for the way
                    // back.
                    readonly property bool inView: Math.abs(index - pages.position) < 1
                    visible: inView
                    Loader {
                        anchors.fill: parent
                        active: parent.inView && (tabState.currentIndex === index || tabState.previousIndex === index)
                        sourceComponent: GroupView {
                            objectName: "page" + index
                            instance: tabState.tabs[index].view
                        }
                    }
                }
            }
        }
    }
}
