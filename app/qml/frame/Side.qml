import QtQuick
import Vorlane

// A side panel of the main page: its children in a column placed vertically
// by alignment, on the page background.
Rectangle {
    id: side

    default property alias content: column.data
    property int alignment: Qt.AlignVCenter
    // Stands at the left edge of the window (padding differs).
    property bool leftEdge: false

    readonly property int padLeft: leftEdge ? 20 : 5
    readonly property int padRight: leftEdge ? 5 : 10
    readonly property int padBottom: 5

    color: Styles.darktheme().pageBackground
    implicitWidth: column.implicitWidth + padLeft + padRight

    Column {
        id: column
        x: side.padLeft
        y: (side.alignment & Qt.AlignBottom) ? side.height - side.padBottom - height
           : (side.alignment & Qt.AlignTop) ? 0
           : (side.height - side.padBottom - height) / 2
    }
}
