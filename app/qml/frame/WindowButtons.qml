import QtQuick
import Vorlane

// Minimise, maximise-or-restore (the icon follows the window's state,
// however it changed) and close (ends the process at once).
Row {
    id: buttons

    WindowButtonsState {
        id: buttonsState
        window: buttons.Window.window
    }

    WindowButton {
        objectName: "minimizeButton"
        glyph: "minimize"
        colors: Styles.buttonColors
        onClicked: buttonsState.minimize()
    }
    WindowButton {
        objectName: "maximizeButton"
        glyph: buttonsState.maximized ? "restore" : "maximize"
        colors: Styles.buttonColors
        onClicked: buttonsState.maximizeOrRestore()
    }
    WindowButton {
        objectName: "closeButton"
        glyph: "close"
        colors: Styles.closeButtonColors
        onClicked: WindowFrame.close()
    }
}
