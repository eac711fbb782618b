// The places where videos were stopped, as the index keeps them by item id.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class LibraryIndex;

// Where the video at `path` was stopped (milliseconds); 0 when no place is
// kept, and when the index cannot say (the video then starts at 0).
QCoro::Task<qint64> resumePlaceOf(LibraryIndex &index, QString path);

// Keeps `position` of `length` (milliseconds) for item `id`; 0 forgets it.
QCoro::Task<> keepResumePlace(LibraryIndex &index, qint64 id, qint64 position, qint64 length);
