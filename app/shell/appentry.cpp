#include "appentry.h"

#include "application.h"

#include <QStringList>

QWindow *vorlane_app_start(const char *const *args, int count)
{
    QStringList arguments;
    arguments.reserve(count);
    for (int i = 0; i < count; ++i)
        arguments << QString::fromUtf8(args[i]);
    return Application::instance().start(arguments);
}
