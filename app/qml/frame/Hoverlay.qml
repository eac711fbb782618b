import QtQuick
import Vorlane

// Content with an overlay laid over it that appears on pointer activity
// (movement, hover, wheel) anywhere over the content or the overlay and fades
// out after the pointer rests (HoverlayState holds the timing). The overlay
// stays in place while transparent and still receives the pointer; while it
// is hidden it cannot hold the keyboard focus.
FocusScope {
    id: hoverlay

    // Shown beneath the overlay at all times; gets the full space.
    default property alias content: contentSlot.data
    // The part that fades in and out, placed by alignment.
    property alias overlay: overlaySlot.data
    property int alignment: Qt.AlignTop | Qt.AlignLeft
    // Show the overlay at all times (no fading).
    property bool alwaysShown: false
    readonly property bool shown: alwaysShown || timing.shown

    FocusScope {
        id: contentSlot
        anchors.fill: parent
        focus: true
    }

    FocusScope {
        id: overlaySlot
        width: childrenRect.width
        height: childrenRect.height
        x: (hoverlay.alignment & Qt.AlignRight) ? hoverlay.width - width
           : (hoverlay.alignment & Qt.AlignHCenter) ? (hoverlay.width - width) / 2 : 0
        y: (hoverlay.alignment & Qt.AlignBottom) ? hoverlay.height - height
           : (hoverlay.alignment & Qt.AlignVCenter) ? (hoverlay.height - height) / 2 : 0
        opacity: hoverlay.shown ? 1 : 0
        Behavior on opacity {
            enabled: !hoverlay.alwaysShown
            NumberAnimation { duration: timing.fadeDuration }
        }
        onActiveFocusChanged: if (activeFocus && !hoverlay.shown) contentSlot.forceActiveFocus()
    }

    HoverlayState {
        id: timing
        overlays: Overlays
        anchors.fill: parent
        enabled: !hoverlay.alwaysShown
        onShownChanged: if (!shown && overlaySlot.activeFocus) contentSlot.forceActiveFocus()
    }
}
