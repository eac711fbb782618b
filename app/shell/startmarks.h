// The application's steps on the start-up timeline (starttimeline.h): when
// the index library is opened and when the history tab first shows its
// answer (cards or the empty state). Nothing is connected unless the
// timeline is reported.
#pragma once

class LibraryIndex;
class QQuickWindow;

// Marks the index library's opening; made before anything can open it.
void markIndexLoaded(LibraryIndex &index);
// Marks the frame that first shows the history tab's answer.
void markHistoryShown(QQuickWindow *window);
// With VORLANE_REPORT_FRAMES=SECONDS set, prints on standard error, every
// SECONDS, how many frames `window` showed in them ("frames: 12 in 5 s"),
// for the playback benchmarks; nothing is connected otherwise.
void reportFrames(QQuickWindow *window);
