// The keys of the player screen.
#pragma once

#include <Qt>

namespace playerkeys {

enum class Action {
    None,
    MuteEverything, // Escape: pause and minimise the window
    Back,           // Backspace: go back one page
    Previous,       // Page Up: previous playlist entry
    Next,           // Page Down: next playlist entry
    TogglePause,    // Space
    VolumeUp,       // W: volume +1
    VolumeDown,     // S: volume -1
    JumpForward,    // D: 3 s forward, once per press
    JumpBack,       // A: 3 s back, once per press
};

// What a key press does on the player screen. A key counts only without
// Ctrl, Shift, Alt or Meta (the keypad flag does not matter). Every key
// acts again while it is held (auto-repeat), except D and A.
Action action(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat);

inline constexpr double volumeStep = 1.0;
inline constexpr qint64 jumpMilliseconds = 3000;

} // namespace playerkeys
