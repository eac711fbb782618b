import QtQuick
import QtQuick.Controls
import Vorlane

// One library tab: asks its query when built and shows a spinner until the
// answer comes, the empty state when there is nothing, and otherwise one
// vertical scroll of sections (a 70-high heading with its underline, then
// the group's cards in a grid). Rows are built only as they scroll into view.
Item {
    id: view

    // "Hist", "Waves", "Hills" or "Films".
    property alias instance: viewState.instance

    GroupViewState {
        id: viewState
        objectName: "groupViewState"
        width: view.width
        changes: Library.changes
        index: Library.index
    }

    BusyIndicator {
        objectName: "spinner"
        anchors.centerIn: parent
        visible: viewState.status === GroupViewState.Loading
        running: visible
    }
    EmptyIcon {
        objectName: "emptyIcon"
        anchors.fill: parent
        visible: viewState.status === GroupViewState.Empty
    }

    ListView {
        id: sections
        objectName: "sections"
        anchors { fill: parent; leftMargin: viewState.sidePadding; rightMargin: viewState.sidePadding }
        visible: viewState.status === GroupViewState.Ready
        model: viewState.rows
        clip: true
        cacheBuffer: 300
        boundsBehavior: Flickable.DragAndOvershootBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        KeptPlace {
            view: sections
            rows: viewState.rows
        }

        delegate: Loader {
            required property int kind
            required property string name
            required property bool underlined
            required property var items

            width: sections.width
            sourceComponent: kind === GroupRows.Heading ? heading : cards
        }
    }

    Component {
        id: heading
        GroupHeading {
            height: viewState.headingHeight
            name: parent.name
            underlined: parent.underlined
            marginLeft: viewState.headingMarginLeft
            marginTop: viewState.headingMarginTop
            marginRight: viewState.headingMarginRight
            marginBottom: viewState.headingMarginBottom
        }
    }

    Component {
        id: cards
        Row {
            id: row
            readonly property var rowItems: parent.items
            height: viewState.cellHeight + viewState.spacing
            spacing: viewState.spacing
            Repeater {
                model: row.rowItems
                delegate: Item {
                    required property var modelData
                    width: viewState.cellWidth
                    height: viewState.cellHeight
                    Loader {
                        anchors {
                            fill: parent
                            leftMargin: viewState.cardMargin; topMargin: viewState.cardMargin
                            rightMargin: viewState.cardMargin; bottomMargin: viewState.cardMarginBottom
                        }
                        sourceComponent: [imageCard, albumCard, movideCard][viewState.cardKind]
                        property var cardItem: parent.modelData
                    }
                }
            }
        }
    }

    Component { id: imageCard; ImageCard { item: parent.cardItem } }
    Component { id: albumCard; AlbumCard { item: parent.cardItem } }
    Component { id: movideCard; MovideCard { item: parent.cardItem } }
}
