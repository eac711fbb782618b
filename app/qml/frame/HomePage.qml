import QtQuick
import QtQuick.Controls
import Vorlane

// The root view: the shortcut layer, the theme and the navigation stack.
FocusScope {
    id: home

    // The first page of the navigation stack.
    property Component page

    readonly property var theme: Styles.darktheme()

    // Theme colours, animated when the theme changes.
    property color pageBackground: theme.pageBackground
    property color highlight: theme.highlight
    property color iconColor: theme.iconColor
    Behavior on pageBackground { ColorAnimation { duration: home.theme.changeDuration } }
    Behavior on highlight { ColorAnimation { duration: home.theme.changeDuration } }
    Behavior on iconColor { ColorAnimation { duration: home.theme.changeDuration } }

    focus: true
    Keys.onPressed: (event) => { event.accepted = Shell.rootKey(event.key, event.modifiers) }
    // Space plays and pauses on every page, before a focused button could
    // take it as a press; a text field takes it first (it claims the keys it
    // types as its own), and the rule leaves it to one in any case. The
    // player screen claims it too, and pauses by its own keys.
    Shortcut {
        sequence: "Space"
        onActivated: Shell.pageKey(Qt.Key_Space, Qt.NoModifier, home.Window.activeFocusItem)
    }

    StackView {
        id: navigator
        objectName: "navigator"
        anchors.fill: parent
        focus: true
        initialItem: home.page

        locale: Qt.locale("en_US")
        palette.window: home.pageBackground
        palette.base: home.theme.surface
        palette.button: home.theme.surface
        palette.windowText: home.iconColor
        palette.text: home.theme.onSurface
        palette.buttonText: home.theme.onSurface
        palette.highlight: home.highlight
        palette.highlightedText: home.theme.onSurface

        // Every page change goes through Navigation, which drives this stack.
        Component.onCompleted: Navigation.attach(navigator)
    }
}
