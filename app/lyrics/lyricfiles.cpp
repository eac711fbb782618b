#include "lyricfiles.h"

#include "library/folders.h"
#include "library/libraryindex.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QUnhandledException>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>

namespace {
[[noreturn]] void fail(const QString &why)
{
    throw std::runtime_error(why.toStdString());
}
} // namespace

Lyric readLyricFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    // One byte past the limit tells an oversized file without reading it all
    // (the size of a pipe or a special file is not known before).
    const QByteArray bytes = file.read(kLyricFileLimit + 1);
    if (bytes.size() > kLyricFileLimit)
        fail(QStringLiteral("%1 is larger than the %2 bytes a lyric file may have").arg(path).arg(kLyricFileLimit));
    if (file.error() != QFileDevice::NoError)
        fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        fail(QStringLiteral("%1 is not UTF-8 text").arg(path));
    return Lyric::fromLRC(text);
}

QCoro::Task<Lyric> lrcfromfileName(QString path)
{
    try {
        co_return co_await QtConcurrent::run(readLyricFile, path);
    } catch (const QUnhandledException &wrapped) {
        // QtConcurrent passes on other exceptions than QException wrapped,
        // and the wrapper's what() says nothing: the reason is thrown again.
        if (wrapped.exception())
            std::rethrow_exception(wrapped.exception());
        throw;
    }
}

QCoro::Task<LyricLines> lrceditablefromfilename(QString path)
{
    const Lyric lyric = co_await lrcfromfileName(std::move(path));
    co_return lyric.toEditable();
}

QCoro::Task<Lyric> lrcFromFileLink(LibraryIndex &index, int id)
{
    const QString path = co_await getlrcpath(index, id);
    if (path.isEmpty())
        co_return Lyric();
    co_return co_await lrcfromfileName(path);
}

QCoro::Task<QString> saveToFile(LibraryIndex &index, Lyric lyric, QString name)
{
    const QString text = lyric.toString();
    const QString dataDir = co_await index.dataDir();
    const StringFile stored = co_await index.client().getFile(dataDir, name);
    if (stored.content != text) {
        const StringFile backup = co_await index.client().getFile(dataDir, u'-' + name);
        StringFile kept{backup.content + QStringLiteral("\n\n\n") + stored.content, backup.path};
        co_await index.client().saveFile(std::move(kept));
    }
    // Named: a temporary argument of an awaited call is destroyed twice by
    // some compilers.
    StringFile replacement{text, stored.path};
    QString written = co_await index.client().saveFile(std::move(replacement));
    co_return written;
}
