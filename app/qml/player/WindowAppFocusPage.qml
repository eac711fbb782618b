import QtQuick
import QtQuick.Controls
import Vorlane

// The player page: the player screen under an auto-hiding frame, with a back
// bar (back button and the now-playing status) that fades with it.
WindowApp {
    id: page
    autohide: true
    // Under a video drawn straight into the window, the page leaves its place clear.
    opaque: !screen.underlaid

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

        VideoScreen {
            id: screen
            anchors.fill: parent
            focus: true
            settled: page.StackView.status === StackView.Active
        }
    }
}
