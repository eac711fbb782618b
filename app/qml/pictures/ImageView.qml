import QtQuick
import Vorlane

// A picture in full: centred, shrunk to fit when larger than the view and
// never enlarged; drag to pan, wheel or pinch to zoom.
Item {
    id: view
    objectName: "imageView"

    property url source
    property real zoom: 1.0

    clip: true
    // Each picture opens unzoomed, at its top left.
    onSourceChanged: {
        zoom = 1.0
        flick.contentX = 0
        flick.contentY = 0
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: Math.max(width, picture.width * picture.scale)
        contentHeight: Math.max(height, picture.height * picture.scale)
        boundsBehavior: Flickable.StopAtBounds

        Image {
            id: picture
            objectName: "zoomablePicture"
            source: view.source
            // Decoded larger than the screen, for the zoom, but bounded.
            sourceSize: Thumbnails.zoomDecodeSize(Screen.width, Screen.height, Screen.devicePixelRatio)
            asynchronous: true
            smooth: true
            mipmap: true
            autoTransform: true
            readonly property real fit: Thumbnails.fitScale(flick.width, flick.height, implicitWidth, implicitHeight)
            width: implicitWidth
            height: implicitHeight
            transformOrigin: Item.TopLeft
            scale: fit * view.zoom
            x: (flick.contentWidth - width * scale) / 2
            y: (flick.contentHeight - height * scale) / 2
        }
        Image {
            anchors.centerIn: parent
            visible: picture.status === Image.Error
            source: visible ? Thumbnails.brokenGlass : ""
        }
    }

    function zoomBy(factor) {
        view.zoom = Thumbnails.clampZoom(view.zoom * factor)
    }

    WheelHandler {
        target: null
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        onWheel: (event) => view.zoomBy(event.angleDelta.y > 0 ? 1.2 : 1 / 1.2)
    }
    PinchHandler {
        target: null
        property real startZoom: 1
        onActiveChanged: if (active) startZoom = view.zoom
        onActiveScaleChanged: view.zoom = Thumbnails.clampZoom(startZoom * activeScale)
    }
}
