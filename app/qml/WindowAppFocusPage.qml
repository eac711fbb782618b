import QtQuick
import Vorlane

// The player page: the player screen under an auto-hiding frame, with a back
// bar (back button and the now-playing status) that fades with it.
WindowApp {
    autohide: true

    Hoverlay {
        anchors.fill: parent
        focus: true
        alignment: Qt.AlignTop | Qt.AlignLeft
        overlay: Row {
            height: 50
            spacing: 4
            leftPadding: 6
            BackButton {
                objectName: "playerBackButton"
                anchors.verticalCenter: parent.verticalCenter
                color: Styles.buttonColors.icon
                onClicked: Navigation.goback()
            }
            PlayingStatus { anchors.verticalCenter: parent.verticalCenter }
        }

        VideoScreen { anchors.fill: parent; focus: true }
    }
}
