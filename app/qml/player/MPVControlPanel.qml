import QtQuick
import QtQuick.Layouts
import Vorlane

// The control panel under the picture on the player screen: the time, the
// position bar, and play/pause centred between two equal side blocks (the
// right one holds the volume control, which widens inside it).
ColumnLayout {
    objectName: "controlPanel"
    spacing: 0
    implicitHeight: 150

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

        Item { Layout.preferredWidth: 200; Layout.preferredHeight: 1 }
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
