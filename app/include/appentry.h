// The one function the runner calls in the application library (data/app.so).
// The runner owns the process (QGuiApplication, event loop, exit status); the
// application builds its root view and returns the main window, hidden, for
// the runner to place and show.
#pragma once

#include <QtCore/qglobal.h>

class QWindow;

#define VORLANE_APP_ENTRY "vorlane_app_start"

extern "C" {
// args: the command-line arguments as UTF-8, without the program path.
// Returns the main window (owned by the application) or nullptr on failure.
using VorlaneAppStart = QWindow *(*)(const char *const *args, int count);
Q_DECL_EXPORT QWindow *vorlane_app_start(const char *const *args, int count);
}
