import QtQuick

// The whole window accepts dropped files; while a drag is over it a grey
// frame 1 pixel wide is drawn round the content.
// SEAM: the drop issue gives `dropping` its source (the shell's value) and
// adds the drop handling here; the frame is drawn already.
Item {
    id: region

    default property alias content: inner.data
    property bool dropping: false

    Item {
        id: inner
        anchors.fill: parent
    }

    Rectangle {
        anchors.fill: parent
        visible: region.dropping
        color: "transparent"
        border.width: 1
        border.color: "grey"
    }
}
