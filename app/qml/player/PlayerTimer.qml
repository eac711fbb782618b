import QtQuick
import Vorlane

// "position / length". "Jost Tabular" is Jost whose digits are its tabular
// figures, all of one width, so the text keeps its width while it counts.
Text {
    property bool large: false

    text: Player.timerText
    color: "white"
    font.family: "Jost Tabular"
    font.weight: Font.Light
    font.pixelSize: large ? 30 : 15
    // A soft black edge so the large timer reads over bright video.
    style: large ? Text.Outline : Text.Normal
    styleColor: "#66000000"
}
