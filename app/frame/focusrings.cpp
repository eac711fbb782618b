/*
 * Watches the events of the whole application and turns them into one shown flag. eventFilter()
 * picks the window's copy of an event, after() classifies it, and the signal is emitted only when
 * the flag flips. Events are observed, never consumed.
 */
#include "focusrings.h"

#include <QCoreApplication>
#include <QKeyEvent>

FocusRings::FocusRings(QObject *parent) : QObject(parent)
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
}

FocusRings::After FocusRings::after(QEvent::Type type, int key)
{
    switch (type) {
    case QEvent::KeyPress:
        switch (key) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
        case Qt::Key_AltGr:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
            return After::Keep;
        default:
            return After::Show;
        }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        return After::Hide;
    default:
        return After::Keep;
    }
}

bool FocusRings::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Each event passes here once for the window and again for each item
    // it reaches: only the window's counts.
    if (!watched->isWindowType())
        return false;
    // The cast is valid only for key presses; other types pass 0, which after() does not look at.
    const int key = type == QEvent::KeyPress ? static_cast<QKeyEvent *>(event)->key() : 0;
    const After change = after(type, key);
    // A second key press in a row gives Show again and emits nothing; a click after it flips the
    // flag and emits once.
    if (change != After::Keep && m_shown != (change == After::Show)) {
        m_shown = change == After::Show;
        emit shownChanged();
    }
    return false;
}
