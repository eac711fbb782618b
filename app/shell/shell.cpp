#include "shell.h"

void Shell::setOpenFile(const QString &path)
{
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
