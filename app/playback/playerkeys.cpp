/*
 * Turns a key press into at most one player action by elimination: a held Ctrl, Alt or Meta
 * rejects the key, Shift leads to its own pair of jumps, and what remains goes through the switch.
 * It keeps no state and performs nothing itself.
 */
#include "playerkeys.h"

namespace playerkeys {

Action action(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat)
{
    constexpr Qt::KeyboardModifiers others = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (modifiers & others)
        return Action::None;
    // This branch returns in each case, so Shift+W gives None and does not fall through to
    // VolumeUp.
    if (modifiers & Qt::ShiftModifier) {
        if (autoRepeat)
            return Action::None;
        return key == Qt::Key_D ? Action::JumpForwardFar : key == Qt::Key_A ? Action::JumpBackFar : Action::None;
    }
    switch (key) {
    case Qt::Key_Escape:
        return Action::MuteEverything;
    case Qt::Key_Backspace:
        return Action::Back;
    case Qt::Key_PageUp:
        return Action::Previous;
    case Qt::Key_PageDown:
        return Action::Next;
    case Qt::Key_Space:
        return Action::TogglePause;
    case Qt::Key_W:
        return Action::VolumeUp;
    case Qt::Key_S:
        return Action::VolumeDown;
    case Qt::Key_D:
        return autoRepeat ? Action::None : Action::JumpForward;
    case Qt::Key_A:
        return autoRepeat ? Action::None : Action::JumpBack;
    case Qt::Key_F:
    case Qt::Key_F11:
        return autoRepeat ? Action::None : Action::FullScreen;
    default:
        return Action::None;
    }
}

} // namespace playerkeys
