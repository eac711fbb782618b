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

// Chooses the window's renderer (rendererchoice.h) from the command line,
// the environment and the machine, and tells Qt Quick; takes the renderer
// option out of `arguments`. Before the first window.
void chooseRenderer(std::vector<std::string> &arguments);
