import QtQuick
import Vorlane

// The lyric editor inside the main page's frame, on the lyric file saved
// for it.
WindowAppVorlane {
    property alias fileName: editor.fileName

    TextPlayerEditor { id: editor }
}
