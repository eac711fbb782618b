import QtQuick
import Vorlane

// A page with a back button and a heading above it, inside the frame. The
// heading row lies in the title bar's band, as the move area passes presses
// through to what lies below it.
WindowApp {
    id: backPage

    property string heading
    default property alias page: pageSlot.data

    autohide: false

    Row {
        id: headingRow
        x: 8
        y: 3
        height: 44
        spacing: 8
        BackButton {
            objectName: "backButton"
            onClicked: Navigation.goback()
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: backPage.heading
            color: Styles.darktheme().iconColor
            font.family: "Jost"
            font.pixelSize: 20
            font.weight: Font.Medium
        }
    }

    FocusScope {
        id: pageSlot
        anchors { left: parent.left; right: parent.right; top: headingRow.bottom; bottom: parent.bottom; topMargin: 3 }
        focus: true
    }
}
