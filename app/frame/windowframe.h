// The window frame the application draws itself: the window has no system
// title bar, so moving, resizing, the window buttons and closing go through
// here.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include <functional>

// Ends the process at once with status 0: output is flushed, nothing is
// closed, saved or asked first.
[[noreturn]] void endProcess();

// Window operations of the frame. Moves and resizes are handed to the window
// manager (startSystemMove/startSystemResize), which follows the pointer
// from the press that started them. UI thread only.
class WindowFrame : public QObject
{
    Q_OBJECT
public:
    explicit WindowFrame(QObject *parent);

    // What the close button does: by default, endProcess(). Replaceable so
    // that tests can watch it.
    std::function<void()> exitAction;

    Q_INVOKABLE static bool isMaximized(QWindow *window);
    Q_INVOKABLE static void minimize(QWindow *window);
    // Restores a maximised window, maximises any other; returns whether the
    // window was asked to be maximised.
    Q_INVOKABLE static bool maximizeOrRestore(QWindow *window);
    // Starts a window-manager move, or a resize from the given edges
    // (Qt::Edges). Returns whether the platform took it. A move is started
    // while the button is held; device is the pointing device that holds it.
    Q_INVOKABLE static bool startMove(QWindow *window, QObject *device = nullptr);
    Q_INVOKABLE static bool startResize(QWindow *window, int edges);
    // Full screen on and off. A window leaving full screen comes back as it
    // was before: maximised when it was maximised.
    static bool isFullScreen(QWindow *window);
    static void setFullScreen(QWindow *window, bool fullScreen);
    Q_INVOKABLE void close();
};

// The state of one row of window buttons. The maximise-or-restore button
// shows the window's state, also when it changed elsewhere (a double click on
// the move area, a shortcut of the window manager). Pressing the button
// toggles the real state; the icon shows the state asked for at once and
// then follows what the window manager made of it.
class WindowButtonsState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    // true: the button shows the restore icon; false: the maximise icon.
    Q_PROPERTY(bool maximized READ maximized NOTIFY maximizedChanged)
public:
    using QObject::QObject;

    QWindow *window() const { return m_window; }
    void setWindow(QWindow *window);
    bool maximized() const { return m_maximized; }

    Q_INVOKABLE void minimize();
    Q_INVOKABLE void maximizeOrRestore();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void windowChanged();
    void maximizedChanged();

private:
    void build();
    void setMaximized(bool maximized);

    QPointer<QWindow> m_window;
    QMetaObject::Connection m_followState;
    bool m_maximized = false;
    bool m_complete = false;
};
