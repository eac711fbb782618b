/*
 * Turns key presses into requests and holds the path to open. The key handlers do not touch
 * playback: they decide whether the key is theirs, emit a signal and return true, or return false
 * and emit nothing.
 */
#include "shell.h"

#include <QQuickItem>

void Shell::setOpenFile(const QString &path)
{
    // The same path set twice in a row notifies nobody.
    if (m_openFile == path)
        return;
    m_openFile = path;
    emit openFileChanged();
}

bool Shell::rootKey(int key, int modifiers)
{
    if (key != Qt::Key_Escape || (modifiers & Qt::KeyboardModifierMask) != Qt::NoModifier)
        return false;
    emit muteEverythingRequested();
    return true;
}

bool Shell::togglesPause(int key, Qt::KeyboardModifiers modifiers, bool focusTakesText)
{
    constexpr Qt::KeyboardModifiers blocking =
        Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;
    return key == Qt::Key_Space && !(modifiers & blocking) && !focusTakesText;
}

bool Shell::takesText(const QQuickItem *item)
{
    // An item without a `readOnly` property yields false here and so counts as editable.
    return item && item->flags().testFlag(QQuickItem::ItemAcceptsInputMethod)
           && !item->property("readOnly").toBool();
}

bool Shell::pageKey(int key, int modifiers, QQuickItem *focus)
{
    if (!togglesPause(key, Qt::KeyboardModifiers(modifiers), takesText(focus)))
        return false;
    emit pauseToggleRequested();
    return true;
}
