/*
 * Starts the program in two steps. chooseRenderer settles Qt Quick's graphics API from the
 * arguments, the environment and the machine; startApplication then loads the application library
 * and asks its entry for the main window. The first erases the renderer option from the list, so
 * the second hands on a list without it. Both mark their progress on the start-up timeline.
 */
#include "appstart.h"

#include "appentry.h"
#include "rendererchoice.h"
#include "starttimeline.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QQuickWindow>
#include <QWindow>

#include <cstdio>

QWindow *startApplication(QLibrary &library, const std::vector<std::string> &arguments)
{
    const QString appPath = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/app.so"));
    library.setFileName(appPath);
    // Makes the library's symbols visible to libraries that are loaded after it.
    library.setLoadHints(QLibrary::ExportExternalSymbolsHint);
    auto start = reinterpret_cast<VorlaneAppStart>(library.resolve(VORLANE_APP_ENTRY));
    if (!start) {
        std::fprintf(stderr, "vorlane: cannot load %s: %s\n", qUtf8Printable(appPath),
                     qUtf8Printable(library.errorString()));
        return nullptr;
    }
    starttimeline::mark("application library loaded");

    // The pointers borrow the strings' buffers, so they hold only while `arguments` is left
    // unchanged; the entry gets a count, not a closing null pointer.
    std::vector<const char *> pointers;
    pointers.reserve(arguments.size());
    for (const std::string &argument : arguments)
        pointers.push_back(argument.c_str());
    QWindow *window = start(pointers.data(), int(pointers.size()));
    if (!window) {
        std::fprintf(stderr, "vorlane: the main window could not be created\n");
        return nullptr;
    }
    starttimeline::mark("root created");
    return window;
}

void chooseRenderer(std::vector<std::string> &arguments)
{
    const std::string option = renderer::takeOption(arguments);
    const renderer::Choice choice = renderer::choose(option, qEnvironmentVariable("VORLANE_RENDERER").toStdString(),
                                                     qEnvironmentVariable("QT_QUICK_BACKEND").toStdString(),
                                                     &renderer::probeMachine);
    QQuickWindow::setGraphicsApi(choice.kind == renderer::Kind::Software ? QSGRendererInterface::Software
                                                                         : QSGRendererInterface::OpenGL);
    const std::string step = std::string("renderer: ") + renderer::name(choice.kind) + " (" + choice.why + ")";
    starttimeline::mark(step.c_str());
}
