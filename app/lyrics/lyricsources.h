// Which lyric a media file shows. A lyric file linked to its index item
// always wins; without one, an LRC file beside the media file with the same
// base name ("song.lrc" for "song.mp3"); without that, the lyrics stored in
// the file's own tags (ID3 USLT, Vorbis LYRICS, MP4 lyrics), usually
// untimed. Neither fallback is linked to the item: only a save does that.
#pragma once

#include "lyric.h"

#include <QCoro/QCoroTask>
#include <QString>

class LibraryIndex;

// The LRC file beside `mediaPath` with its base name, "" when there is none.
QString sidecarLyricPath(const QString &mediaPath);

// The lyrics in the tags of `mediaPath`, "" when it has none. Reads the
// tags only, never the audio, so it is quick whatever the file's size.
QString embeddedLyricText(const QString &mediaPath);

// The lyric the item shows. A linked file that cannot be read fails (no
// lyric then); a fallback that cannot be read gives an empty lyric.
QCoro::Task<Lyric> lyricForItem(LibraryIndex &index, qint64 id, QString mediaPath);
