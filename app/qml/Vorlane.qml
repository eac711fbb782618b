import QtQuick

// The main page: header, library and side panels.
FocusScope {
    property bool withback: false
    property bool fullTop: true
    anchors.fill: parent
}
