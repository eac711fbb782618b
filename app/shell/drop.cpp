#include "drop.h"

#include "library/background.h"
#include "library/filetype.h"
#include "library/outsidepaths.h"

#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <exception>

void Drops::setDropping(bool dropping)
{
    if (m_dropping == dropping)
        return;
    m_dropping = dropping;
    emit droppingChanged();
}

void Drops::setDropqueue(int value)
{
    if (m_dropqueue == value)
        return;
    m_dropqueue = value;
    emit dropqueueChanged();
}

void Drops::take(const QMimeData &data)
{
    // In place: a new list is not news to anyone.
    m_dropitems.append(QStringList());
    const QList<QUrl> urls = data.urls();
    if (!urls.isEmpty()) {
        setDropqueue(int(urls.size()) - 1);
        // The values arrive after the current event, each in turn.
        for (const QUrl &url : urls)
            QTimer::singleShot(0, this, [this, url] { arrived(url); });
        return;
    }
    if (data.formats().isEmpty()) {
        setDropqueue(-1); // no items at all
        return;
    }
    setDropqueue(0);
    if (data.hasUrls()) {
        // A file list offered that could not be read from its source: one
        // item whose value fails.
        QTimer::singleShot(0, this, [this] {
            std::fprintf(stderr, "Error reading value the dropped file list could not be read from its source\n");
            setDropqueue(m_dropqueue - 1);
        });
        return;
    }
    // A text, a picture or the like: no file location to read.
    setDropqueue(-1);
}

void Drops::arrived(const QUrl &url)
{
    if (!url.isValid())
        std::fprintf(stderr, "Error reading value %s\n", qUtf8Printable(url.errorString()));
    else if (const QString path = pathFromOutside(url); !path.isEmpty())
        m_dropitems.last().append(path);
    // Other URLs (a web address) carry no file: nothing to add.
    setDropqueue(m_dropqueue - 1);
}

namespace {

// Whether the one dropped file is a lyric: a picture or a media file by its
// name never is, whatever it holds.
QCoro::Task<bool> isLyricFile(const DropActions &actions, QString path)
{
    if (TypeFile::classify(path) != FileType::Unknown)
        co_return false;
    try {
        const LyricLines lines = co_await actions.readLyric(path);
        co_return !lines.joined.isEmpty();
    } catch (const std::exception &) {
        co_return false; // not a text file
    }
}

QCoro::Task<> complete(DropActions actions, QStringList paths)
{
    if (paths.size() == 1) {
        const IDItem playing = actions.nowPlaying ? actions.nowPlaying() : blanko();
        const bool lyric = co_await isLyricFile(actions, paths.first());
        if (lyric)
            actions.loadlrcFile(paths.first(), playing);
    }
    actions.loadMediaList(paths, 0);
}

}

void listeners(Drops &drops, DropActions actions)
{
    QObject::connect(&drops, &Drops::dropqueueChanged, &drops, [drops = &drops, actions = std::move(actions)] {
        if (drops->dropqueue() != -1 || drops->dropitems().isEmpty())
            return;
        leave(QStringLiteral("handling a drop"), complete(actions, drops->dropitems().last()));
    });
}
