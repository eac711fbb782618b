/*
 * Turns one key combination into a signal and reports every other key as unused.
 */
#include "vorlanestate.h"

bool VorlaneState::isSearchKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Masking drops other bits, such as KeypadModifier, before the exact comparison.
    constexpr Qt::KeyboardModifiers considered =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return key == Qt::Key_F && (modifiers & considered) == Qt::ControlModifier;
}

bool VorlaneState::key(int key, int modifiers)
{
    if (!isSearchKey(key, Qt::KeyboardModifiers(modifiers)))
        return false;
    emit showsearch();
    return true;
}
