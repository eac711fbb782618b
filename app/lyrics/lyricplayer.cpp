#include "lyricplayer.h"

#include "library/background.h"
#include "library/folders.h"
#include "lyricfiles.h"
#include "lyricsources.h"

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

namespace {
constexpr qreal kRowHeight = 70;
constexpr qreal kScrollDivisor = 110;
} // namespace

LyricPlayer::LyricPlayer(LibraryIndex &index, Playback playback, QObject *parent)
    : QObject(parent)
    , m_index(index)
    , m_playback(std::move(playback))
{
}

QStringList LyricPlayer::lineTexts() const
{
    QStringList texts;
    texts.reserve(m_lyric.lines.size());
    for (const LyricLine &line : m_lyric.lines)
        texts.append(line.text);
    return texts;
}

QString LyricPlayer::currentText() const
{
    return m_currentText;
}

void LyricPlayer::setTEXTTicker(int index)
{
    if (m_ticker == index)
        return;
    m_ticker = index;
    emit tickerChanged();
    updateCurrentText();
}

void LyricPlayer::updateCurrentText()
{
    const QString text = m_ticker >= 0 && m_ticker < m_lyric.lines.size() ? m_lyric.lines[m_ticker].text : QString();
    if (text == m_currentText)
        return;
    m_currentText = text;
    emit currentTextChanged();
}

void LyricPlayer::setLyric(Lyric lyric)
{
    m_lyric = std::move(lyric);
    emit lyricChanged();
    updateCurrentText();
}

int LyricPlayer::lineForPosition(const Lyric &lyric, qint64 position)
{
    // Lines after the last timed one are never reached by the downward
    // search (only by its fallback to the last index).
    if (lyric.lines.size() == 1 || lyric.lastTimed != lyric.lastIndex())
        return lyric.getLyricLineAtlimit(position, lyric.lastTimed);
    return lyric.getLyricLineAt(position);
}

void LyricPlayer::NewTextPlayer(std::optional<Lyric> lr)
{
    QTimer::singleShot(0, this, [this, lr = std::move(lr)] {
        const quint64 load = ++m_loads;
        leave(QStringLiteral("loading the lyric"), showLyric(lr, load));
    });
}

QCoro::Task<> LyricPlayer::showLyric(std::optional<Lyric> lr, quint64 load)
{
    setLyric({});
    if (m_playback.setIndexText)
        m_playback.setIndexText([](qint64) {});
    setTEXTTicker(-1);

    QPointer<LyricPlayer> self(this);
    if (!lr) {
        const IDItem item = m_playback.nowPlaying ? m_playback.nowPlaying() : blanko();
        Lyric found = co_await lyricForItem(m_index, item.ixd.id, item.ixd.path);
        if (!self || load != m_loads)
            co_return; // a newer load shows its own
        lr = std::move(found);
    }
    if (lr->isEmpty())
        co_return;
    setLyric(std::move(*lr));
    if (!m_playback.setIndexText)
        co_return;
    m_playback.setIndexText([self, load](qint64 position) {
        // Each report becomes its own step; one of an older lyric is dropped.
        QTimer::singleShot(0, self, [self, load, position] {
            if (self && load == self->m_loads)
                self->setTEXTTicker(lineForPosition(self->m_lyric, position));
        });
    });
}

QCoro::Task<> LyricPlayer::loadlrcFile(QString path)
{
    const IDItem item = m_playback.nowPlaying ? m_playback.nowPlaying() : blanko();
    if (item.ixd.id >= 0)
        leave(QStringLiteral("linking %1 to item %2").arg(path).arg(item.ixd.id),
              setlrcpath(m_index, int(item.ixd.id), path));
    QPointer<LyricPlayer> self(this);
    Lyric lyric = co_await lrcfromfileName(path);
    if (self)
        NewTextPlayer(std::move(lyric));
}

QCoro::Task<QString> LyricPlayer::saveReload(Lyric lyric)
{
    const IDItem item = m_playback.nowPlaying ? m_playback.nowPlaying() : blanko();
    const qint64 duration = m_playback.duration ? m_playback.duration() : 0;
    const QString name = item.ixd.title + QStringLiteral(" - ") + item.ixd.artist + QStringLiteral(" [")
        + durationText(duration) + QStringLiteral("].txt");
    QPointer<LyricPlayer> self(this);
    const QString path = co_await saveToFile(m_index, std::move(lyric), name);
    if (path.isEmpty() || !self)
        co_return path; // a failed save keeps the item's link as it was
    if (item.ixd.id >= 0)
        leave(QStringLiteral("linking %1 to item %2").arg(path).arg(item.ixd.id),
              setlrcpath(m_index, int(item.ixd.id), path));
    Lyric saved = co_await lrcfromfileName(path);
    if (self)
        NewTextPlayer(std::move(saved));
    co_return path;
}

void LyricPlayer::seekToLine(int line)
{
    if (line < 0 || line >= m_lyric.lines.size() || !m_playback.seekTime)
        return;
    m_playback.seekTime(m_lyric.lines[line].time);
}

void LyricPlayer::pickFile(QQuickItem *from)
{
    if (!from)
        return;
    QPointer<LyricPlayer> self(this);
    leave(QStringLiteral("attaching a lyric file"),
          [](QPointer<LyricPlayer> self, QQmlEngine *engine, QQuickWindow *window) -> QCoro::Task<> {
              const QList<TypeFile> picked = co_await PickFiles(engine, window);
              if (self && !picked.isEmpty())
                  co_await self->loadlrcFile(picked.first().path());
          }(self, qmlEngine(from), from->window()));
}

void LyricPlayer::edit()
{
    leave(QStringLiteral("saving the lyric for the editor"), [](QPointer<LyricPlayer> self) -> QCoro::Task<> {
        const QString path = co_await self->saveReload(self->m_lyric);
        if (self && !path.isEmpty())
            emit self->editorRequested(path);
    }(QPointer<LyricPlayer>(this)));
}

qreal LyricPlayer::scrollTarget(int index, qreal viewportHeight, qreal contentHeight)
{
    const qreal target = (index - viewportHeight / kScrollDivisor) * kRowHeight;
    return qBound<qreal>(0, target, qMax<qreal>(0, contentHeight - viewportHeight));
}
