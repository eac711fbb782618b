// The rules of the playlist and of the now-playing text, free of any
// player or screen.
#pragma once

#include <QString>
#include <QStringList>

namespace playlistrules {

// The paths that are pictures or media files, in their order, each once
// (a later duplicate is dropped).
QStringList playable(const QStringList &paths);

// The entry after `index`, back to the first after the last.
int next(int index, int length);
// The entry before `index`, the last before the first; -1 stays -1 when
// the list is empty.
int previous(int index, int length);

// Whether a stop at `position` is the end of a medium of `length`
// (microseconds): a known length of at least 1 ms, and the position in the
// same whole second as the length.
bool atEnd(qint64 position, qint64 length);

// The second line of the now-playing text: first, second and third joined
// by " - ", leaving out first when it repeats third, second when it repeats
// the title, and every empty text.
QString belowtext(const QString &title, const QString &first, const QString &second, const QString &third);

} // namespace playlistrules
