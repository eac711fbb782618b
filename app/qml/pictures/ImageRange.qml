import QtQuick
import Vorlane

// The thumbnail strip: entries in a horizontal row with one marked (framed
// in blue), paged with the arrow keys while it has the focus, by tapping an
// entry, or by dragging; after a drag it springs back so that the first or
// last entry sits in the middle at most. Choosing an entry emits select(i);
// the strip opens nothing itself. A long press toggles a white frame.
FocusScope {
    id: range

    property alias showers: rangeState.showers
    // Or the entries as one value (what the player screen hands over).
    property alias entries: rangeState.entries
    // Or a list model with a "path" role.
    property alias files: rangeState.model
    property real cellHeight: 90
    property real cellWidth: 90
    // The entry to mark at start; leave undefined to mark the now-playing item.
    property alias index: rangeState.index
    // The scroll position holder, kept by the owner (anything with an
    // offset property).
    property QtObject controller
    // Whether the marked entry is the one every strip shares (the player's
    // strips); a strip of its own (the artist's albums) keeps its mark to
    // itself, so no other strip coming or going changes it.
    property bool sharesMark: true
    signal select(int index)

    implicitHeight: cellHeight
    implicitWidth: cellWidth * 7

    ImageRangeState {
        id: rangeState
        objectName: "imageRangeState"
        fileRange: range.sharesMark ? FileRange : null
        overlays: Overlays
        cellWidth: range.cellWidth
        nowPlayingPath: Media.nowPlayingMetad.shower.path
        onSelect: (i) => range.select(i)
    }

    function centre(cell, duration) {
        if (cell < 0)
            return
        scroller.stop()
        scroller.to = rangeState.offsetFor(cell, strip.width)
        scroller.duration = duration
        scroller.start()
    }

    // An arrow key's step; returns whether the key was one. Owners that keep
    // the focus themselves hand their key presses here.
    function arrowKey(key, modifiers) {
        const step = rangeState.stepForKey(key, modifiers)
        if (step === 0)
            return false
        range.centre(rangeState.next(step), 100)
        return true
    }

    Keys.onPressed: (event) => { event.accepted = range.arrowKey(event.key, event.modifiers) }

    ListView {
        id: strip
        objectName: "strip"
        anchors.fill: parent
        orientation: ListView.Horizontal
        // A new list of entries inserts and removes the rows that changed;
        // the cells of entries kept stay as they are.
        model: rangeState.cells
        cacheBuffer: 0
        boundsBehavior: Flickable.DragAndOvershootBounds
        clip: true
        onContentXChanged: if (range.controller) range.controller.offset = contentX
        onMovementEnded: {
            const back = rangeState.springBack(contentX, width)
            if (!isNaN(back)) {
                scroller.stop()
                scroller.to = back
                scroller.duration = 1000
                scroller.start()
            }
        }

        delegate: Item {
            required property int index
            required property bool entry
            required property var shower
            width: range.cellWidth
            height: range.cellHeight
            Accessible.role: Accessible.ListItem
            Accessible.name: entry && shower ? shower.path.split("/").pop() : ""
            Accessible.ignored: !entry

            ShowerImage {
                anchors.fill: parent
                visible: parent.entry
                shower: parent.entry ? parent.shower : undefined
                decodeHeight: 90
                highlighted: parent.index - rangeState.firstCell === rangeState.marked
                fillMode: Image.PreserveAspectCrop
            }
            TapHandler {
                enabled: parent.entry
                onTapped: {
                    range.forceActiveFocus()
                    range.centre(rangeState.tap(parent.index - rangeState.firstCell), 1000)
                }
                onLongPressed: rangeState.longPress()
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.width: 5
        border.color: rangeState.framed ? "white" : "transparent"
    }

    NumberAnimation {
        id: scroller
        target: strip
        property: "contentX"
        easing.type: Easing.BezierSpline
        easing.bezierCurve: [0.4, 0.0, 0.2, 1.0, 1.0, 1.0]
    }

    // Once laid out, and whenever the entries change: centre the marked
    // entry (the empty cell before the first entry when none is marked),
    // without animation. A strip laid out after its entries arrived (width
    // still 0 when it completed) centres when it first gets its width.
    property bool centred: false
    function start() {
        if (strip.width <= 0)
            return
        strip.contentX = rangeState.offsetFor(rangeState.firstCell + rangeState.marked, strip.width)
        centred = true
    }
    Component.onCompleted: Qt.callLater(start)
    Connections {
        target: rangeState
        function onShowersChanged() { Qt.callLater(range.start) }
    }
    Connections {
        target: strip
        enabled: !range.centred
        function onWidthChanged() { Qt.callLater(range.start) }
    }
}
