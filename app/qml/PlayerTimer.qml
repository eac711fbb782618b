import QtQuick
import Vorlane

// "position / length". The digits are Jost's tabular figures (see
// Player.timerText), so the text keeps its width while it counts.
Text {
    property bool large: false

    text: Player.timerText
    color: "white"
    font.family: "Jost"
    font.weight: Font.Light
    font.pixelSize: large ? 30 : 15
    // A soft black edge so the large timer reads over bright video.
    style: large ? Text.Outline : Text.Normal
    styleColor: "#66000000"
}
