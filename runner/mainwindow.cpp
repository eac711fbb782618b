#include "mainwindow.h"

#include <QQuickWindow>

namespace mainwindow {

void prepare(QWindow *window)
{
    if (auto *quick = qobject_cast<QQuickWindow *>(window))
        quick->setColor(Qt::black);
    // The application draws its own title bar, move area and window buttons.
    window->setFlags(window->flags() | Qt::FramelessWindowHint);
    window->setTitle(title);
}

void present(QWindow *window)
{
    prepare(window);
    window->setGeometry(geometry);
    window->show();
}

}
