#include "appentry.h"

#include "application.h"

#include <QStringList>

QWindow *vorlane_app_start(const char *const *args, int count)
{
    QStringList arguments;
    arguments.reserve(count);
    for (int i = 0; i < count; ++i)
        arguments << QString::fromUtf8(args[i]);
    // The one root of the process, kept to its end: views and queued work may
    // still reach its objects while the process ends.
    static Application *root = new Application;
    return root->startUp(arguments);
}
