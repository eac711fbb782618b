import QtQuick
import QtQuick.Layouts
import Vorlane

// The control panel under the picture on the player screen: the time, the
// position bar, and play/pause centred between two equal side blocks (the
// right one holds the volume control, which widens inside it; the left one
// the full screen button).
ColumnLayout {
    id: panel
    objectName: "controlPanel"
    spacing: 0
    implicitHeight: 150

    // Whether the window fills the screen; the button asks to change it.
    property bool fullScreen: false
    signal fullScreenToggled()

    PlayerTimer {
        large: true
        Layout.alignment: Qt.AlignHCenter
    }
    PlayerSlider {
        Layout.fillWidth: true
        Layout.leftMargin: 48
        Layout.rightMargin: 48
    }
    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 100
        Layout.rightMargin: 100
        spacing: 0

        Item {
            Layout.preferredWidth: 200
            Layout.preferredHeight: fullScreenButton.implicitHeight
            IconButton {
                id: fullScreenButton
                objectName: "fullScreenButton"
                anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                // Material icons fullscreen_exit (U+E5D1) and fullscreen (U+E5D0).
                glyph: panel.fullScreen ? "\ue5d1" : "\ue5d0"
                label: panel.fullScreen ? qsTr("Leave full screen") : qsTr("Full screen")
                onClicked: panel.fullScreenToggled()
            }
        }
        Item { Layout.fillWidth: true }
        PlayPause { iconSize: 42 }
        Item { Layout.fillWidth: true }
        Item {
            Layout.preferredWidth: 200
            Layout.preferredHeight: volume.implicitHeight
            VolumeSlider { id: volume; anchors.verticalCenter: parent.verticalCenter }
        }
    }
}
