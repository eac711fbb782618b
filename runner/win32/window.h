// The main window's native side on Windows, apart from the toolkit that
// draws it: where it goes, when it is seen, and what it does when the
// system's DPI or theme changes under it. Only Win32 here.
#pragma once

#include "placement.h"

#include <windows.h>

namespace winrunner {

// The DPI of the monitor nearest to the point (x, y) of the virtual screen;
// the system DPI where the per-monitor query is not offered (before
// Windows 8.1), 96 when neither can be read.
unsigned monitorDpiNear(int x, int y);

// `logical` scaled by the DPI of the monitor nearest to its origin.
Placement physicalPlacement(Placement logical);

// Moves and sizes the window, keeping its place in the z-order and leaving
// the activation as it is.
void placeWindow(HWND window, const Placement &placement);

// Gives the window the executable's icon (resource 101) at the sizes the
// system asks for, in the title bar, the task bar and Alt+Tab. Qt's window
// class looks for an icon by another name.
void useExecutableIcon(HWND window);

// A cloaked window is shown to the toolkit (it draws into it) but not to the
// user. Returns false where the system cannot cloak (before Windows 8).
bool setCloaked(HWND window, bool cloaked);

// What a top-level window does on the system's announcements, before the
// toolkit sees them: a colourisation or settings change applies the title
// bar's theme again; a DPI change moves the window to the rectangle the
// system suggests. Returns true when it acted; the message should still go
// on to the toolkit.
bool followSystemChange(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

}
