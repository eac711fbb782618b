import QtQuick
import QtQuick.Controls
import Vorlane

// The frame every page lives in: the page fills the window and runs under the
// title bar (move area, a small gap, the window buttons). With autohide the
// title bar floats over the page and fades after the pointer rests;
// otherwise it is always shown. Around it: the transparent 1-pixel window
// border, the window-wide drop region, the page surface and the resize edges.
FocusScope {
    id: frame

    property bool autohide: false
    // False while something drawn beneath the scene shows through the page.
    property bool opaque: true
    // The page inside the frame.
    default property alias page: hoverlay.content

    focus: true
    // A page that becomes the top of the navigation stack takes the keys.
    StackView.onActivated: forceActiveFocus()

    Rectangle {
        anchors.fill: parent
        visible: frame.opaque
        color: Styles.darktheme().pageBackground
    }

    AllDropRegion {
        anchors.fill: parent
        opaque: frame.opaque

        // The window border: transparent, 1 pixel.
        Hoverlay {
            id: hoverlay
            anchors.fill: parent
            anchors.margins: 1
            focus: true
            alwaysShown: !frame.autohide
            alignment: Qt.AlignTop | Qt.AlignLeft
            overlay: TitleBar { width: hoverlay.width }
        }
    }

    ResizeEdges { anchors.fill: parent }
}
