import QtQuick
import QtQuick.Controls
import Vorlane

// The text view: the now-playing item's lyric, every line listed, the
// current one marked and kept at about two thirds of the height; a click on
// a line seeks there. Without a lyric, a button attaches a file. The edit
// button opens the editor on the stored lyric (saving what is shown first
// when none is linked). What failed is said beside it. The header's taps
// go back.
WindowAppVorlane {
    id: textView
    topcontrolonly: true

    Item {
        id: textPlayer
        objectName: "textPlayer"
        anchors.fill: parent

        Component.onCompleted: LyricPlayer.NewTextPlayer()

        IconButton {
            objectName: "attachLyric"
            anchors.centerIn: parent
            visible: LyricPlayer.empty
            implicitWidth: 96
            implicitHeight: 96
            glyph: "\uEAF3"
            glyphSize: 60
            label: "Attach a lyric file"
            onClicked: LyricPlayer.pickFile(this)
        }

        ListView {
            id: lines
            objectName: "lyricLines"
            anchors { fill: parent; leftMargin: 30; rightMargin: 30 }
            visible: !LyricPlayer.empty
            clip: true
            model: LyricPlayer.lines
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }

            delegate: Item {
                id: row
                required property int index
                required property string modelData
                readonly property bool current: index === LyricPlayer.ticker

                width: lines.width
                height: 70

                Rectangle {
                    width: 4
                    height: row.height
                    color: row.current ? "#ff003042" : "transparent"
                }
                Text {
                    x: 14
                    width: row.width - x
                    height: row.height
                    text: row.modelData
                    color: row.current ? "white" : "#84ffffff"
                    font.family: "Jost"
                    font.pixelSize: 70
                    fontSizeMode: Text.Fit
                    minimumPixelSize: 8
                    wrapMode: Text.NoWrap
                    verticalAlignment: Text.AlignTop
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: LyricPlayer.seekToLine(row.index)
                }
            }

            NumberAnimation {
                id: scrolling
                target: lines
                property: "contentY"
                duration: 200
                easing.type: Easing.Linear
            }
            // After each rebuild: the current line at about 0.64 of the height.
            function follow() {
                scrolling.stop()
                scrolling.from = contentY
                scrolling.to = originY + LyricPlayer.scrollTarget(LyricPlayer.ticker, height, contentHeight)
                scrolling.start()
            }
            Connections {
                target: LyricPlayer
                function onTickerChanged() { Qt.callLater(lines.follow) }
                function onLyricChanged() { Qt.callLater(lines.follow) }
            }
            onHeightChanged: Qt.callLater(lines.follow)
        }

        // What could not be read, attached or saved.
        Text {
            objectName: "lyricProblem"
            anchors { right: editButton.left; rightMargin: 16; verticalCenter: editButton.verticalCenter }
            width: Math.min(implicitWidth, textPlayer.width - editButton.width - 120)
            visible: text !== ""
            text: LyricPlayer.problem
            color: "#ffff8a80"
            font.family: "Jost"
            font.pixelSize: 18
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignRight
        }

        IconButton {
            id: editButton
            objectName: "editLyric"
            anchors { top: parent.top; right: parent.right; margins: 30 }
            glyph: "\uE3C9"
            label: "Edit the lyric"
            onClicked: LyricPlayer.edit()
        }

        Connections {
            target: LyricPlayer
            // The editor page is named by its file: a page made from a
            // component of this page would lose its bindings with this page.
            function onEditorRequested(path) {
                Navigation.switchto(Qt.resolvedUrl("TextEditorPage.qml"), { fileName: path })
            }
        }
    }
}
