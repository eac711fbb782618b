import QtQuick
import QtQuick.Controls
import Vorlane

// One library tab: asks its query when built and shows a spinner until the
// answer comes, the empty state when there is nothing, and otherwise one
// vertical scroll of sections (a 70-high heading with its underline, then
// the group's cards in a grid). Rows are built only as they scroll into view.
// Tab reaches each card built; the arrow keys move among the cards (the
// rows step there, see GroupRows), scrolling the card reached into view.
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

    // The card that has the keyboard: its row and column.
    property int focusRow: -1
    property int focusColumn: -1
    function cardFocused(row, column) {
        focusRow = row
        focusColumn = column
        sections.positionViewAtIndex(row, ListView.Contain)
    }
    function focusCard(row, column) {
        sections.positionViewAtIndex(row, ListView.Contain)
        const rowLoader = sections.itemAtIndex(row)
        const card = rowLoader && rowLoader.item ? rowLoader.item.cardAt(column) : null
        if (!card)
            return false
        card.forceActiveFocus(Qt.TabFocusReason)
        return true
    }
    Keys.onPressed: (event) => {
        if (!sections.activeFocus)
            return
        const to = viewState.rows.step(view.focusRow, view.focusColumn, event.key, event.modifiers)
        event.accepted = to.y >= 0 && view.focusCard(to.y, to.x)
    }

    ListView {
        id: sections
        objectName: "sections"
        anchors { fill: parent; leftMargin: viewState.sidePadding; rightMargin: viewState.sidePadding }
        visible: viewState.status === GroupViewState.Ready
        model: viewState.rows
        clip: true
        cacheBuffer: 300
        // The arrow keys move among the cards (above), not the list's rows.
        keyNavigationEnabled: false
        boundsBehavior: Flickable.DragAndOvershootBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        KeptPlace {
            view: sections
            rows: viewState.rows
        }

        delegate: Loader {
            required property int index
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
            readonly property int rowIndex: parent.index
            // The card in that column, if built.
            function cardAt(column) {
                const cell = cells.itemAt(column)
                return cell ? cell.card : null
            }
            height: viewState.cellHeight + viewState.spacing
            spacing: viewState.spacing
            Repeater {
                id: cells
                model: row.rowItems
                delegate: Item {
                    required property var modelData
                    required property int index
                    readonly property Item card: cardLoader.item
                    width: viewState.cellWidth
                    height: viewState.cellHeight
                    Loader {
                        id: cardLoader
                        anchors {
                            fill: parent
                            leftMargin: viewState.cardMargin; topMargin: viewState.cardMargin
                            rightMargin: viewState.cardMargin; bottomMargin: viewState.cardMarginBottom
                        }
                        sourceComponent: [imageCard, albumCard, movideCard][viewState.cardKind]
                        property var cardItem: parent.modelData
                        onActiveFocusChanged: if (activeFocus) view.cardFocused(row.rowIndex, parent.index)
                    }
                }
            }
        }
    }

    Component { id: imageCard; ImageCard { item: parent.cardItem } }
    Component { id: albumCard; AlbumCard { item: parent.cardItem } }
    Component { id: movideCard; MovideCard { item: parent.cardItem } }
}
