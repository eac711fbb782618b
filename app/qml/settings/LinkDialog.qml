import QtQuick
import QtQuick.Controls
import Vorlane

// The link to the product's page, centred and modal: the address, a button
// that copies it and one that opens it in the default browser. A click
// outside closes it; it has no close button.
Popup {
    id: dialog
    objectName: "linkDialog"

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 500
    height: 200
    modal: true
    focus: true
    padding: 5
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    SiteLink { id: link }

    background: Rectangle {
        color: "#ff3d3d3d"
        radius: 5
    }

    contentItem: Column {
        Text {
            leftPadding: 10
            rightPadding: 10
            text: qsTr("Visit our site")
            color: "white"
            font.family: "Jost"
            font.pixelSize: 20
            font.weight: Font.Medium
        }
        Item {
            width: parent.width
            height: parent.height - y
            Item {
                anchors { fill: parent; margins: 40 }
                Text {
                    objectName: "siteUrl"
                    width: parent.width
                    text: link.url
                    color: "white"
                    elide: Text.ElideRight
                    font.family: "Jost"
                    font.pixelSize: 15
                }
                Item {
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                    height: copyButton.height
                    TextButton {
                        id: copyButton
                        objectName: "copyLink"
                        anchors.left: parent.left
                        text: qsTr("Copy link to clipboard")
                        textColor: "white"
                        face: "transparent"
                        onClicked: link.copy()
                    }
                    TextButton {
                        objectName: "openLink"
                        anchors.right: parent.right
                        text: qsTr("Open link on default browser")
                        textColor: "white"
                        face: "transparent"
                        onClicked: link.open()
                    }
                }
            }
        }
    }
}
