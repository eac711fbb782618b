// vorlane: sets up the process, opens the application library and runs the
// event loop until the window goes away.
#include "allocator.h"
#include "appentry.h"
#include "itemreport.h"
#include "mainwindow.h"
#include "quitsignals.h"
#include "starttimeline.h"

#include <QDir>
#include <QGuiApplication>
#include <QLibrary>
#include <QQuickWindow>

#include <clocale>
#include <cstdio>
#include <vector>

int main(int argc, char *argv[])
{
    starttimeline::mark("main entered");
    limitAllocatorArenas();
    // libmpv renders through OpenGL; the choice must precede every window.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Vorlane"));
    QGuiApplication::setApplicationVersion(QStringLiteral(VORLANE_VERSION));
    // Qt sets the C locale from the environment; libmpv needs "C" numbers.
    std::setlocale(LC_NUMERIC, "C");
    quitOnSignals();
    starttimeline::mark("application object made");

    const QString appPath = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/app.so"));
    QLibrary appLibrary(appPath);
    appLibrary.setLoadHints(QLibrary::ExportExternalSymbolsHint);
    auto start = reinterpret_cast<VorlaneAppStart>(appLibrary.resolve(VORLANE_APP_ENTRY));
    if (!start) {
        std::fprintf(stderr, "vorlane: cannot load %s: %s\n", qUtf8Printable(appPath),
                     qUtf8Printable(appLibrary.errorString()));
        return 1;
    }
    starttimeline::mark("application library loaded");

    // Arguments as UTF-8 without the program path.
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    std::vector<QByteArray> utf8;
    std::vector<const char *> pointers;
    utf8.reserve(size_t(arguments.size()));
    for (const QString &argument : arguments)
        pointers.push_back(utf8.emplace_back(argument.toUtf8()).constData());

    QWindow *window = start(pointers.data(), int(pointers.size()));
    if (!window) {
        std::fprintf(stderr, "vorlane: the main window could not be created\n");
        return 1;
    }
    starttimeline::mark("root created");
    starttimeline::markNextFrame(qobject_cast<QQuickWindow *>(window), "first frame");
    reportItemsOnRequest(qobject_cast<QQuickWindow *>(window));
    mainwindow::present(window);
    starttimeline::mark("window shown");
    return QGuiApplication::exec();
}
