// vorlane: sets up the process, opens the application library and runs the
// event loop until the window goes away. (Windows: win32/main.cpp.)
#include "allocator.h"
#include "appstart.h"
#include "itemreport.h"
#include "mainwindow.h"
#include "quitsignals.h"
#include "starttimeline.h"

#include <QGuiApplication>
#include <QLibrary>
#include <QQuickWindow>

#include <clocale>
#include <string>
#include <vector>

int main(int argc, char *argv[])
{
    starttimeline::mark("main entered");
    limitAllocatorArenas();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Vorlane"));
    QGuiApplication::setApplicationVersion(QStringLiteral(VORLANE_VERSION));
    // Ties the window to the installed desktop entry (its icon and name).
    QGuiApplication::setDesktopFileName(QStringLiteral(VORLANE_APP_ID));
    // Qt sets the C locale from the environment; libmpv needs "C" numbers.
    std::setlocale(LC_NUMERIC, "C");
    quitOnSignals();
    starttimeline::mark("application object made");

    // Arguments as UTF-8 without the program path.
    std::vector<std::string> arguments;
    const QStringList given = QCoreApplication::arguments().mid(1);
    for (const QString &argument : given)
        arguments.push_back(argument.toStdString());
    chooseRenderer(arguments);

    QLibrary appLibrary;
    QWindow *window = startApplication(appLibrary, arguments);
    if (!window)
        return 1;
    starttimeline::markNextFrame(qobject_cast<QQuickWindow *>(window), "first frame");
    reportItemsOnRequest(qobject_cast<QQuickWindow *>(window));
    mainwindow::present(window);
    starttimeline::mark("window shown");
    return QGuiApplication::exec();
}
