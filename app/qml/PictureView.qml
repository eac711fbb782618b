import QtQuick

// A picture, centred and fitted into the view.
Image {
    asynchronous: true
    fillMode: Image.PreserveAspectFit
    smooth: true
}
