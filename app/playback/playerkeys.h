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
    JumpForwardFar, // Shift+D: a minute forward, once per press
    JumpBackFar,    // Shift+A: a minute back, once per press
    FullScreen,     // F or F11: full screen on and off
};

// What a key press does on the player screen. A key counts only without
// Ctrl, Shift, Alt or Meta (the keypad flag does not matter), but for
// Shift+A and Shift+D. Every key acts again while it is held (auto-repeat),
// except the jumps and full screen. Escape leaves full screen where the
// screen is in full screen (the screen's state decides).
Action action(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat);

inline constexpr double volumeStep = 1.0;
inline constexpr qint64 jumpMilliseconds = 3000;
inline constexpr qint64 farJumpMilliseconds = 60000;

} // namespace playerkeys
