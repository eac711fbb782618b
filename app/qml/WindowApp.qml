import QtQuick

// The frame every page lives in.
FocusScope {
    id: frame
    property bool autohide: false
    default property alias content: body.data

    Rectangle { anchors.fill: parent; color: "black" }
    FocusScope { id: body; anchors.fill: parent; focus: true }
}
