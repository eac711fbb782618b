#include "mainwindow.h"

#include <QQuickWindow>

namespace mainwindow {

void present(QWindow *window)
{
    if (auto *quick = qobject_cast<QQuickWindow *>(window))
        quick->setColor(Qt::black);
    // The application draws its own title bar, move area and window buttons.
    window->setFlags(window->flags() | Qt::FramelessWindowHint);
    window->setTitle(title);
    window->setGeometry(geometry);
    window->show();
}

}
