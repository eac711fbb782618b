#pragma once

class QQuickWindow;

// With VORLANE_REPORT_FIRST_FRAME set in the environment, prints on standard
// error how long after the process started the window showed its first
// frame. Used by the start-up benchmark; does nothing otherwise.
void reportFirstFrame(QQuickWindow *window);
