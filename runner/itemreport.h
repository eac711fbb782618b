#pragma once

#include <QJsonObject>

class QQuickWindow;

// What the window shows, as a tree of JSON objects, for end-to-end tests of
// the real program. An item is listed when it is visible, not fully
// transparent, has a size and lies at least partly inside the window and
// inside every clipping item above it; the children of an item that is not
// listed are lifted to its nearest listed ancestor. Each entry holds
//   type (the QML type or C++ class name), objectName (when set),
//   x, y, width, height (window coordinates, whole pixels),
//   activeFocus (true, on the one item the keys go to),
//   text, source, status (when the item has them: texts, images),
//   children (when there are any).
// The result is {"window": {x, y, width, height}, "items": [...]}.
QJsonObject itemReport(QQuickWindow *window);

// With VORLANE_ITEM_REPORT=<file> in the environment, each SIGUSR1 makes the
// event loop write itemReport(window) to that file (replaced whole, so a
// reader never sees half of it). Without the variable it installs nothing:
// the signal keeps its default action. Call once, on the UI thread, before
// the event loop runs; the window must outlive the loop.
void reportItemsOnRequest(QQuickWindow *window);
