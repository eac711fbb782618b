#include "mainwindow.h"

#include <QQuickWindow>

namespace mainwindow {

void present(QWindow *window)
{
    if (auto *quick = qobject_cast<QQuickWindow *>(window))
        quick->setColor(Qt::black);
    window->setTitle(title);
    window->setGeometry(geometry);
    window->show();
}

}
