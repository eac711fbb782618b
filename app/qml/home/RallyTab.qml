import QtQuick
import QtQuick.Controls
import Vorlane

// One tab of the library home: its icon, fully opaque while selected and
// faded otherwise, the change animated. The label is for accessibility only.
// Enter or Return selects the tab as a click does.
AbstractButton {
    id: tab

    property string glyph
    property string label
    property bool isExpanded: false
    property real fadedOpacity: 0.6
    property int fadeDuration: 200

    implicitWidth: 50
    implicitHeight: 20 + icon.implicitHeight + 20
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.PageTab
    Accessible.name: label
    Keys.onReturnPressed: tab.clicked()
    Keys.onEnterPressed: tab.clicked()

    contentItem: Item {
        Text {
            id: icon
            anchors.centerIn: parent
            text: tab.glyph
            color: "white"
            font.family: "Customs"
            font.pixelSize: 24
            opacity: tab.isExpanded ? 1.0 : tab.fadedOpacity
            Behavior on opacity { NumberAnimation { duration: tab.fadeDuration } }
        }
    }
    background: Item {}
    FocusRing { inset: 2 }
}
