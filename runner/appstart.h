#pragma once

#include <string>
#include <vector>

class QLibrary;
class QWindow;

// Opens the application (data/app.so beside the executable) into `library`
// and calls its entry with `arguments` (UTF-8, without the program path).
// Returns the main window it made, hidden; null after saying on standard
// error what failed. `library` must outlive the window.
QWindow *startApplication(QLibrary &library, const std::vector<std::string> &arguments);
