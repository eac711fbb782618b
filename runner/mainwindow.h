#pragma once

#include <QRect>
#include <QString>

class QWindow;

// The main window's fixed placement and title.
namespace mainwindow {
inline const QString title = QStringLiteral("Vorlane");
inline constexpr QRect geometry{10, 10, 1280, 720};

// Places the application's window and shows it, without the system title bar
// (the application draws its own frame). The window is cleared to black from
// its first frame, so no light flash appears while QML loads.
void present(QWindow *window);
}
