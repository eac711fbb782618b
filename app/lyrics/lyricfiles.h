// Where lyrics come from and go to: files read off the UI thread, the
// lyric linked to an index item, and saving under a name of the index's
// data directory with a backup of every replaced version.
#pragma once

#include "lyric.h"

#include <QCoro/QCoroTask>
#include <QString>

class LibraryIndex;

// The most bytes a lyric file may have: a bigger one is refused, not read.
constexpr qint64 kLyricFileLimit = 100000;

// Reads and parses a lyric file on the calling thread. A file over the
// limit, one that cannot be read or one that is not UTF-8 throws
// std::runtime_error saying which it is (for the text view and the editor).
Lyric readLyricFile(const QString &path);

// readLyricFile on a worker thread.
QCoro::Task<Lyric> lrcfromfileName(QString path);
QCoro::Task<LyricLines> lrceditablefromfilename(QString path);

// The lyric linked to the index item `id`: empty when none is linked.
QCoro::Task<Lyric> lrcFromFileLink(LibraryIndex &index, int id);

// Saves the lyric's LRC text under `name` in the data directory and returns
// the written path. A replaced, different content is first appended to the
// backup "-" + name, and only once that is written is the file replaced:
// when the stored file or its backup cannot be read or written (no space,
// a folder in the way), nothing is replaced and this throws with the
// reason.
QCoro::Task<QString> saveToFile(LibraryIndex &index, Lyric lyric, QString name);
