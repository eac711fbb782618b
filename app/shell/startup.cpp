#include "startup.h"

#include "library/outsidepaths.h"

#include <QMetaObject>
#include <QTimer>

QString formatArgumentList(const QStringList &args)
{
    return QLatin1Char('[') + args.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QWindow *runMain(const QStringList &args, const StartupSteps &steps)
{
    steps.listeners();
    // The check connects to a running instance and goes on by itself; it
    // needs the event loop, so nothing here waits for it.
    steps.single(args);
    // Queued, so it runs as soon as this turn of the event loop ends: before
    // any handed-over path can arrive.
    QTimer::singleShot(0, [attach = steps.attachOpenFileListener] { attach(); });
    steps.print(formatArgumentList(args));
    QWindow *root = steps.buildRoot();
    if (!args.isEmpty())
        steps.loadMedia(pathFromOutside(args.first()));
    return root;
}
