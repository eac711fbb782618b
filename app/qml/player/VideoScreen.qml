import QtQuick
import Vorlane

// The player screen: the video or picture over the whole page; on pointer
// activity a control area fades in at the bottom (the control panel and a
// strip of neighbouring files). Takes the keyboard focus when shown; the
// arrow keys page the strip (shown or not), every other key press goes to
// its state.
FocusScope {
    id: screen

    objectName: "videoScreen"
    focus: true
    // Set by the page while it is the settled top page: the video may then
    // be drawn straight into the window, under the page.
    property bool settled: false
    readonly property bool underlaid: main.underlaid
    // Its keys are its own, before the shortcuts of the pages around it.
    Keys.onShortcutOverride: (event) => {
        event.accepted = screenState.takesKey(event.key, event.modifiers, event.isAutoRepeat)
    }
    Keys.onPressed: (event) => {
        event.accepted = (stripLoader.item && stripLoader.item.arrowKey(event.key, event.modifiers))
            || screenState.key(event.key, event.modifiers, event.isAutoRepeat)
    }

    VideoScreenState { id: screenState; media: Media; navigation: Navigation; folderStrip: FolderStrip }

    Hoverlay {
        anchors.fill: parent
        alignment: Qt.AlignRight | Qt.AlignVCenter

        // The main content; the video view letterboxes itself.
        Item {
            anchors.fill: parent
            NowPlayingView {
                id: main
                objectName: "playview"
                anchors.fill: parent
            }
            // While the page is settled the video may be drawn beneath the
            // scene (the view lays nothing opaque over it).
            Binding {
                target: main.view
                property: "underlay"
                value: screen.settled
                when: Media.playerVideoView.video && main.view !== null
            }
            // Nothing to show yet; or, in its place, why the file opened
            // cannot play.
            Text {
                objectName: "screenProblem"
                readonly property bool problem: Media.playbackProblem.length > 0
                visible: Media.playerVideoView.empty
                anchors.centerIn: parent
                width: parent.width - 80
                text: problem ? Media.playbackProblem : qsTr("Wait")
                color: problem ? "white" : "#66ffffff"
                font.family: "Jost"
                font.weight: problem ? Font.Bold : Font.Normal
                font.pixelSize: problem ? 24 : 18
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
            }
        }

        overlay: Item {
            width: screen.width
            height: screen.height

            Rectangle {
                anchors.fill: controls
                color: "#5e000000"
            }
            Column {
                id: controls
                objectName: "controlArea"
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                topPadding: 20

                Loader {
                    id: panel
                    width: controls.width
                    height: item ? item.implicitHeight : wait.implicitHeight
                    active: Media.playerControlPanelV
                    sourceComponent: MPVControlPanel {}
                    Text {
                        id: wait
                        visible: !panel.active && Media.playbackProblem.length === 0
                        anchors.centerIn: parent
                        text: qsTr("Wait")
                        color: "#66ffffff"
                        font.family: "Jost"
                        font.pixelSize: 18
                    }
                }
                Item {
                    width: controls.width
                    height: 69
                    // A space bar: the strip has nothing to show yet.
                    Item {
                        anchors.centerIn: parent
                        visible: !screenState.delivered
                        width: 40
                        height: 12
                        opacity: 0.5
                        Rectangle { x: 0; y: 0; width: 2; height: 12; color: "white" }
                        Rectangle { x: 0; y: 10; width: 40; height: 2; color: "white" }
                        Rectangle { x: 38; y: 0; width: 2; height: 12; color: "white" }
                    }
                    // Made at the first list, so it marks the now-playing
                    // entry among what was delivered.
                    Loader {
                        id: stripLoader
                        anchors.fill: parent
                        active: screenState.delivered
                        sourceComponent: ImageRange {
                            objectName: "fileStrip"
                            entries: screenState.entries
                            cellHeight: 69
                            cellWidth: 69
                            controller: Player.selectioncontroller
                            onSelect: (i) => screenState.choose(i)
                        }
                    }
                }
            }
        }
    }
}
