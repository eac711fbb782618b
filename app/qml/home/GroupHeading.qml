import QtQuick
import Vorlane

// A group's heading: its name inside the heading margin, and under it an
// underline 3 high fading out to the right (transparent for the name " ").
Item {
    id: heading

    property string name
    property bool underlined: true
    property real marginLeft: 0
    property real marginTop: 0
    property real marginRight: 0
    property real marginBottom: 0

    Column {
        anchors { left: parent.left; right: parent.right }
        Item {
            width: parent.width
            height: label.height + heading.marginTop + heading.marginBottom
            Text {
                id: label
                x: heading.marginLeft
                y: heading.marginTop
                width: parent.width - heading.marginLeft - heading.marginRight
                text: heading.name
                color: "#89ffffff"
                font.family: "Jost"
                font.pixelSize: 20
                font.weight: Font.Normal
                elide: Text.ElideRight
            }
        }
        Rectangle {
            objectName: "underline"
            x: 20
            width: parent.width - 40
            height: 3
            visible: heading.underlined
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: "#88303030" }
                GradientStop { position: 1; color: "transparent" }
            }
        }
    }
}
