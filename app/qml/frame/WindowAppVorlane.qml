import QtQuick
import Vorlane

// A sub-page inside the main page's layout: the main page with a back button
// on the left and the given page in the middle. With topcontrolonly the
// header's taps only go back.
WindowApp {
    id: sub

    property bool topcontrolonly: false
    default property alias page: vorlane.page

    autohide: false

    Vorlane {
        id: vorlane
        withback: true
        fullTop: !sub.topcontrolonly
    }
}
