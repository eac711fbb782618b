import QtQuick
import QtQuick.Controls
import Vorlane

// What the program is and how far the index has got: the logo, the name and
// version with the button to the product's page, and the index status,
// asked again each time the view is made.
Item {
    id: settings
    anchors.fill: parent

    SettingsState {
        id: settingsState
        objectName: "settingsState"
        library: Library
    }

    Column {
        anchors { fill: parent; margins: 20 }

        Item {
            width: 700
            height: Math.max(about.height, bar.height, status.height)

            Column {
                id: about
                anchors.verticalCenter: parent.verticalCenter
                Image {
                    height: 90
                    fillMode: Image.PreserveAspectFit
                    sourceSize.height: 90
                    source: Thumbnails.vorlaneIcon
                }
                Item { width: 1; height: 20 }
                Row {
                    spacing: 10
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        objectName: "productLine"
                        text: settingsState.productLine
                        color: "white"
                        font.family: "Jost"
                        font.pixelSize: 16
                    }
                    TextButton {
                        objectName: "checkForUpdates"
                        text: qsTr("Check For Updates")
                        onClicked: linkDialog.open()
                    }
                }
            }
            Rectangle {
                id: bar
                anchors.verticalCenter: parent.verticalCenter
                x: about.width + (parent.width - about.width - width - status.width) / 2
                width: 2
                height: 150
                color: "white"
            }
            Item {
                id: status
                objectName: "indexStatus"
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: parent.right
                width: Math.max(lines.implicitWidth, 40)
                height: Math.max(lines.implicitHeight, 40)

                BusyIndicator {
                    anchors.centerIn: parent
                    running: visible
                    visible: !settingsState.ready
                }
                Column {
                    id: lines
                    visible: settingsState.ready
                    spacing: 10
                    StatusLine { glyph: "\uea51"; text: settingsState.ballLine; objectName: "ballLine" }
                    StatusLine { glyph: "\uf8ee"; text: settingsState.datasetLine; objectName: "datasetLine" }
                }
            }
        }

        Flickable {
            width: parent.width
            height: parent.height - y
            contentHeight: 0
        }
    }

    LinkDialog { id: linkDialog }

    component StatusLine: Row {
        property string glyph
        property alias text: line.text
        spacing: 10
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: parent.glyph
            color: "white"
            font.family: "Customs"
            font.pixelSize: 24
        }
        Text {
            id: line
            anchors.verticalCenter: parent.verticalCenter
            color: "white"
            font.family: "Jost"
            font.pixelSize: 16
        }
    }
}
