import QtQuick
import Vorlane

// The thumbnail of a Shower: its image source decoded at decodeHeight (the
// width follows the picture), the broken-glass picture when it can't be
// loaded. Draggable: a drag source offering the file's URI (link or move).
// Highlighted (when not draggable): cropped to its box inside a 2-pixel blue
// frame.
Item {
    id: thumb

    property var shower
    property int decodeHeight: 90
    property bool draggable: false
    property bool highlighted: false
    // Corner radius of the picture as drawn; 0 for square corners.
    property real radius: 0
    // The colour around the thumbnail, used to round its corners.
    property color surround: Styles.darktheme().pageBackground
    property int fillMode: Image.PreserveAspectFit
    readonly property bool framed: highlighted && !draggable
    readonly property alias status: picture.status

    Image {
        id: picture
        anchors.fill: parent
        anchors.margins: thumb.framed ? 2 : 0
        source: thumb.shower ? thumb.shower.provider : ""
        sourceSize.height: thumb.decodeHeight
        asynchronous: true
        smooth: true
        fillMode: thumb.framed ? Image.PreserveAspectCrop : thumb.fillMode
    }
    Image {
        anchors.fill: picture
        visible: picture.status === Image.Error
        source: visible ? Thumbnails.brokenGlass : ""
        sourceSize.height: thumb.decodeHeight
        fillMode: Image.PreserveAspectFit
    }

    RoundedCorners {
        visible: thumb.radius > 0 && picture.status === Image.Ready
        anchors.centerIn: picture
        width: picture.fillMode === Image.PreserveAspectFit ? picture.paintedWidth : picture.width
        height: picture.fillMode === Image.PreserveAspectFit ? picture.paintedHeight : picture.height
        radius: thumb.radius
        color: thumb.surround
    }

    Rectangle {
        visible: thumb.framed
        anchors.fill: parent
        radius: 3
        color: "transparent"
        border.width: 2
        border.color: Styles.darktheme().primary
    }

    Item {
        id: dragSource
        anchors.fill: parent
        Drag.dragType: Drag.Automatic
        Drag.supportedActions: Qt.LinkAction | Qt.MoveAction
        Drag.mimeData: ({ "text/uri-list": thumb.shower ? Thumbnails.fileUri(thumb.shower.path) : "" })
        Drag.active: dragHandler.active
    }
    DragHandler {
        id: dragHandler
        enabled: thumb.draggable
        target: null
    }
}
