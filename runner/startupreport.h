#pragma once

class QQuickWindow;

// Marks the first frame the window shows on the start-up timeline
// (starttimeline.h); does nothing unless the timeline is reported.
void reportFirstFrame(QQuickWindow *window);
