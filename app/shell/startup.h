// The application's entry: the steps that run once, in this order, before the
// event loop takes over.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWindow;

// The argument list in list notation: "[]", "[a]", "[a, b]".
QString formatArgumentList(const QStringList &args);

// What the entry calls into. The composition root fills these with the real
// pieces; tests fill them with recorders.
struct StartupSteps {
    std::function<void()> listeners;                    // drop handling
    std::function<void(const QStringList &)> single;    // single-instance check, not awaited
    std::function<void()> attachOpenFileListener;       // queued after the current event
    std::function<void(const QString &)> print;         // standard output, one line
    std::function<QWindow *()> buildRoot;               // HomePage around the home page
    std::function<void(const QString &)> loadMedia;     // opens the first argument
};

// Runs the start-up steps for `args` and returns the root window (or nullptr
// when the root could not be built). Only the first argument is opened, as
// an absolute, cleaned path (pathFromOutside); it is printed as given.
QWindow *runMain(const QStringList &args, const StartupSteps &steps);
