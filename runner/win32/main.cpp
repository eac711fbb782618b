// Vorlane.exe: the runner on Windows. Sets up the process (console, COM),
// opens the application library with the command line's arguments, places
// the window by the DPI of its monitor, keeps it out of sight until the
// application has drawn its first frame, and runs the event loop until the
// window goes away. Qt's Windows platform plug-in makes and drives the
// window; the Win32 side of it is in this folder, without Qt.
#include "allocator.h"
#include "appstart.h"
#include "arguments.h"
#include "console.h"
#include "mainwindow.h"
#include "starttimeline.h"
#include "titlebartheme.h"
#include "window.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QLibrary>
#include <QQuickWindow>

#include <windows.h>
#include <objbase.h>

#include <clocale>

namespace {

// What the system announces to the main window (a theme or settings change,
// a new DPI) is acted on here first, then left to Qt.
class SystemChanges final : public QAbstractNativeEventFilter {
public:
    explicit SystemChanges(HWND window) : window_(window) {}

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "windows_generic_MSG")
            return false;
        const auto *msg = static_cast<const MSG *>(message);
        if (msg->hwnd == window_)
            winrunner::followSystemChange(msg->hwnd, msg->message, msg->wParam, msg->lParam);
        return false;
    }

private:
    HWND window_;
};

// Shows the window where it belongs, hidden from view (cloaked) until its
// first frame is drawn: Qt draws only into a shown window. Where the system
// cannot cloak, the window is seen at once.
void presentWhenDrawn(QWindow *window)
{
    mainwindow::prepare(window);
    window->create();
    const HWND handle = reinterpret_cast<HWND>(window->winId());
    const QRect logical = mainwindow::geometry;
    winrunner::placeWindow(handle, winrunner::physicalPlacement(
                                       {logical.x(), logical.y(), logical.width(), logical.height()}));
    winrunner::useExecutableIcon(handle);
    winrunner::applyTitleBarTheme(handle);
    if (winrunner::setCloaked(handle, true)) {
        if (auto *quick = qobject_cast<QQuickWindow *>(window)) {
            QObject::connect(
                quick, &QQuickWindow::frameSwapped, quick, [handle] { winrunner::setCloaked(handle, false); },
                Qt::SingleShotConnection);
        } else {
            winrunner::setCloaked(handle, false);
        }
    }
    window->show();
}

int run()
{
    limitAllocatorArenas();
    // Taken before Qt sees the command line: the system's own split, UTF-8.
    const std::vector<std::string> given = winrunner::argumentsAsUtf8();

    // Qt reads the command line itself on Windows; it asks for one argument.
    char programName[] = "Vorlane";
    char *argv[] = {programName, nullptr};
    int argc = 1;
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Vorlane"));
    QGuiApplication::setApplicationVersion(QStringLiteral(VORLANE_VERSION));
    // libmpv needs "C" numbers.
    std::setlocale(LC_NUMERIC, "C");
    starttimeline::mark("application object made");
    std::vector<std::string> arguments = given;
    chooseRenderer(arguments);

    QLibrary appLibrary;
    QWindow *window = startApplication(appLibrary, arguments);
    if (!window)
        return 1;
    starttimeline::markNextFrame(qobject_cast<QQuickWindow *>(window), "first frame");
    presentWhenDrawn(window);
    SystemChanges systemChanges(reinterpret_cast<HWND>(window->winId()));
    app.installNativeEventFilter(&systemChanges);
    starttimeline::mark("window shown");
    const int status = QGuiApplication::exec();
    app.removeNativeEventFilter(&systemChanges);
    return status;
}

}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    starttimeline::mark("main entered");
    winrunner::attachConsole();
    // The main thread is a single-threaded apartment from before Qt starts
    // (drag and drop and the shell's dialogs need one) to the end.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const int status = run();
    if (SUCCEEDED(com))
        ::CoUninitialize();
    return status;
}
