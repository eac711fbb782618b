/*
 * Marks the window's first swapped frame on the start-up timeline, through a connection that
 * removes itself.
 */
#include "startupreport.h"

#include "starttimeline.h"

#include <QQuickWindow>

#include <memory>

void reportFirstFrame(QQuickWindow *window)
{
    if (!window || !starttimeline::enabled())
        return;
    // Shared storage, because connect returns the handle only after the lambda that needs it is
    // made.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [connection] {
        starttimeline::mark("first frame");
        QObject::disconnect(*connection);
    }, Qt::DirectConnection);
}
