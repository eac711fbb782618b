import QtQuick
import QtQuick.Controls
import Vorlane

// The lyric editor: the text, one line per lyric line, and beside each line
// the time it starts at. Ctrl+Down moves to the next line and stamps it with
// the playback position; Down and Up move and seek to the line's time; a
// click on a time selects that line and seeks there. Save keeps the editor
// open and says beside the buttons how it went; Cancel returns to the text
// view.
FocusScope {
    id: editor
    objectName: "lyricEditor"

    property alias fileName: editorState.fileName
    readonly property int rowHeight: 60

    anchors.fill: parent
    focus: true

    LyricEditorState {
        id: editorState
        player: LyricPlayer
        onLoaded: {
            field.text = loadedText
            field.cursorPosition = 0
        }
    }
    Component.onCompleted: editorState.asyncload()

    // The editor's keys come before the text field's own.
    Keys.onPressed: (event) => { event.accepted = editorState.key(event.key, event.modifiers) }

    // One scroll for both columns: a time cell stays beside its line.
    Flickable {
        id: scroller
        objectName: "editorScroll"
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: Math.max(times.y + times.height, field.height)
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: times
            objectName: "timeColumn"
            y: 7
            width: 200
            Repeater {
                model: editorState.lineCount
                delegate: Rectangle {
                    id: cell
                    required property int index
                    width: 200
                    height: editor.rowHeight
                    color: "transparent"
                    border.width: 1
                    border.color: index === editorState.selectedLine ? "#ff448aff"
                                : index === LyricPlayer.ticker ? "#ff9e9e9e" : "transparent"
                    Text {
                        anchors.centerIn: parent
                        text: editorState.timesRevision, editorState.timeText(cell.index)
                        color: "white"
                        font.family: "Jost Tabular"
                        font.pixelSize: 18
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: editorState.selectLine(cell.index)
                    }
                }
            }
        }

        TextArea {
            id: field
            objectName: "lyricText"
            width: scroller.width
            height: Math.max(implicitHeight, 20 * editor.rowHeight + topPadding + bottomPadding)
            leftPadding: 200
            // The first line's band starts beside the first cell (7 down),
            // its letters centred in it.
            topPadding: 7 + Math.max(0, (editor.rowHeight - fontMetrics.height) / 2)
            bottomPadding: 0
            // Nothing typed before the file's text is in: it would be lost.
            readOnly: !editorState.ready
            placeholderText: "Start Here..."
            placeholderTextColor: "#80ffffff"
            color: "white"
            font.family: "Jost"
            font.pixelSize: 30
            wrapMode: TextEdit.NoWrap
            background: null
            focus: true
            Keys.priority: Keys.BeforeItem
            Keys.onPressed: (event) => { event.accepted = editorState.key(event.key, event.modifiers) }
            onTextChanged: {
                editorState.fitLines(textDocument)
                editorState.textEdited(text)
            }
            Component.onCompleted: editorState.fitLines(textDocument)
            FontMetrics { id: fontMetrics; font: field.font }
        }
    }

    // How the load and the last save went: a failure is never only logged.
    Text {
        objectName: "editorNote"
        anchors { right: editorButtons.left; rightMargin: 16; verticalCenter: editorButtons.verticalCenter }
        width: Math.min(implicitWidth, editor.width - editorButtons.width - 260)
        visible: text !== ""
        text: editorState.note
        color: text === "Saved" || text === "Saving…" || text === "Loading…" ? "#b3ffffff" : "#ffff8a80"
        font.family: "Jost"
        font.pixelSize: 18
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignRight
    }

    Row {
        id: editorButtons
        anchors { top: parent.top; right: parent.right; margins: 30 }
        spacing: 4
        IconButton {
            objectName: "saveLyric"
            glyph: "\uE161"
            label: "Save"
            onClicked: editorState.save()
        }
        IconButton {
            objectName: "cancelEdit"
            glyph: "\uE5C9"
            label: "Cancel"
            onClicked: Navigation.switchto(Qt.resolvedUrl("TextViewPage.qml"))
        }
    }
}
