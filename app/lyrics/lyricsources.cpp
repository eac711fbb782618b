/*
 * Finds the lyric for one media path, asking the index first and the disk second. lyricForItem
 * drives it: it awaits the linked path and, when that is empty, runs readFallback on a pool
 * thread, so the disk and tag reading there does not block the caller. No state is kept between
 * calls.
 */
#include "lyricsources.h"

#include "library/folders.h"
#include "lyricfiles.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>

QString sidecarLyricPath(const QString &mediaPath)
{
    const QFileInfo media(mediaPath);
    // A path that is itself an LRC file would otherwise be found as its own sidecar.
    if (mediaPath.isEmpty() || media.suffix().compare(u"lrc", Qt::CaseInsensitive) == 0)
        return {};
    const QDir folder = media.dir();
    // Only the last suffix is cut: "a.b.mp3" gives "a.b", so "a.b.lrc" is looked for.
    const QString base = media.completeBaseName();
    for (const QString &suffix : {QStringLiteral(".lrc"), QStringLiteral(".LRC")}) {
        const QFileInfo candidate(folder.filePath(base + suffix));
        if (candidate.isFile())
            return candidate.filePath();
    }
    return {};
}

QString embeddedLyricText(const QString &mediaPath)
{
    const QFileInfo media(mediaPath);
    if (!media.isFile())
        return {};
#ifdef _WIN32
    const TagLib::FileRef ref(reinterpret_cast<const wchar_t *>(mediaPath.utf16()), false);
#else
    const TagLib::FileRef ref(QFile::encodeName(mediaPath).constData(), false);
#endif
    if (ref.isNull() || !ref.file())
        return {};
    const TagLib::PropertyMap tags = ref.file()->properties();
    const auto lyrics = tags.find("LYRICS");
    if (lyrics == tags.end() || lyrics->second.isEmpty())
        return {};
    // Only the first LYRICS value is used; true asks TagLib for UTF-8, which fromUtf8 expects.
    QString text = QString::fromUtf8(lyrics->second.front().toCString(true));
    // Tags often keep the line ends of the program that wrote them.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return text;
}

namespace {
// A sidecar that exists but throws while being read ends in the empty lyric; the tags are not
// tried after it.
Lyric readFallback(const QString &mediaPath)
{
    try {
        const QString sidecar = sidecarLyricPath(mediaPath);
        if (!sidecar.isEmpty())
            return readLyricFile(sidecar);
        const QString embedded = embeddedLyricText(mediaPath);
        if (!embedded.trimmed().isEmpty())
            return Lyric::fromLRC(embedded);
    } catch (const std::exception &error) {
        qWarning("no lyric beside %s: %s", qUtf8Printable(mediaPath), error.what());
    }
    return {};
}
} // namespace

QCoro::Task<Lyric> lyricForItem(LibraryIndex &index, qint64 id, QString mediaPath)
{
    // No co_await inside a conditional expression: some compilers destroy
    // its result twice.
    QString linked;
    // A negative id has no index item, so the lookup is skipped.
    if (id >= 0)
        linked = co_await getlrcpath(index, int(id));
    if (!linked.isEmpty()) {
        Lyric lyric = co_await lrcfromfileName(linked);
        co_return lyric;
    }
    Lyric fallback = co_await QtConcurrent::run(readFallback, mediaPath);
    co_return fallback;
}
