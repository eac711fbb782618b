#pragma once

#include <QRect>
#include <QString>

class QWindow;

// The main window's fixed placement and title.
namespace mainwindow {
inline const QString title = QStringLiteral("Vorlane");
inline constexpr QRect geometry{10, 10, 1280, 720};

// Gives the application's window its title, and takes away the system
// title bar (the application draws its own frame). The window is cleared to
// black from its first frame, so no light flash appears while QML loads.
void prepare(QWindow *window);

// prepare(), then places the window at `geometry` and shows it.
void present(QWindow *window);
}
