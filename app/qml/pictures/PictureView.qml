import QtQuick
import Vorlane

// A picture, centred and fitted into the view; decoded at most at the
// screen's size.
Image {
    sourceSize: Thumbnails.screenDecodeSize(Screen.width, Screen.height, Screen.devicePixelRatio)
    asynchronous: true
    fillMode: Image.PreserveAspectFit
    smooth: true
}
