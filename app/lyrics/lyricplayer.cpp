/*
 * Shows the playing item's lyric, moves the current line along with playback, and attaches, saves
 * and opens lyrics for editing. NewTextPlayer gives each load a number from m_loads; a lookup or
 * position report that finds a newer number there drops its result. Attaching and saving link the
 * file to the item they began with, and show the lyric only if that item still plays. The playback
 * hooks may be unset, so they are tested before use.
 */
#include "lyricplayer.h"

#include "library/background.h"
#include "library/folders.h"
#include "library/queries.h"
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

// The range test gives an empty text for -1 and for an index beyond the current lyric. Moving
// between two lines with equal text changes the ticker but emits no currentTextChanged.
void LyricPlayer::updateCurrentText()
{
    const QString text = m_ticker >= 0 && m_ticker < m_lyric.lines.size() ? m_lyric.lines[m_ticker].text : QString();
    if (text == m_currentText)
        return;
    m_currentText = text;
    emit currentTextChanged();
}

void LyricPlayer::setProblem(const QString &problem)
{
    if (m_problem == problem)
        return;
    m_problem = problem;
    emit problemChanged();
}

IDItem LyricPlayer::playingItem() const
{
    return m_playback.nowPlaying ? m_playback.nowPlaying() : blanko();
}

// Items are compared by path, not by index id.
bool LyricPlayer::stillPlaying(const IDItem &item) const
{
    return playingItem().ixd.path == item.ixd.path;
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

// Without a lyric, the playing item's own is looked up. The number is taken in the queued step, so
// a load becomes outdated when the next one starts, not when it is requested.
void LyricPlayer::NewTextPlayer(std::optional<Lyric> lr)
{
    QTimer::singleShot(0, this, [this, lr = std::move(lr)] {
        const quint64 load = ++m_loads;
        leave(QStringLiteral("loading the lyric"), showLyric(lr, load));
    });
}

QCoro::Task<> LyricPlayer::showLyric(std::optional<Lyric> lr, quint64 load)
{
    // The old lyric, its position hook and the ticker are cleared before the first wait, so
    // nothing of the previous item stays on show during the lookup.
    setLyric({});
    if (m_playback.setIndexText)
        m_playback.setIndexText([](qint64) {});
    setTEXTTicker(-1);
    m_load = Load::Loading;

    QPointer<LyricPlayer> self(this);
    if (!lr) {
        const IDItem item = playingItem();
        Lyric found;
        QString failure;
        try {
            found = co_await lyricForItem(m_index, item.ixd.id, item.ixd.path);
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
        if (!self || load != m_loads)
            co_return; // a newer load shows its own
        if (!failure.isEmpty()) {
            m_load = Load::Failed;
            setProblem(QStringLiteral("The lyric could not be read: %1").arg(failure));
            co_return;
        }
        setProblem({}); // what an earlier load could not read is no longer shown
        lr = std::move(found);
    }
    // An empty lyric also counts as shown, which lets openEditor save it and open an empty file
    // for an item that has none.
    m_load = Load::Shown;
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

QCoro::Task<> LyricPlayer::loadlrcFile(QString path, IDItem item)
{
    QPointer<LyricPlayer> self(this);
    Lyric lyric;
    try {
        lyric = co_await lrcfromfileName(path);
    } catch (const std::exception &error) {
        if (self)
            setProblem(QStringLiteral("The lyric %1 could not be read: %2").arg(path, QString::fromUtf8(error.what())));
        co_return; // nothing linked: the item keeps the lyric it had
    }
    if (!self)
        co_return;
    // The link goes to the item passed in, even if another plays by now. An item with a negative
    // id gets no link but can still show the lyric.
    if (item.ixd.id >= 0)
        leave(QStringLiteral("linking %1 to item %2").arg(path).arg(item.ixd.id),
              setlrcpath(m_index, int(item.ixd.id), path));
    setProblem({});
    if (stillPlaying(item))
        NewTextPlayer(std::move(lyric));
}

LyricPlayer::Target LyricPlayer::playingTarget() const
{
    return {playingItem(), m_playback.duration ? m_playback.duration() : 0};
}

// Checks that the item is still indexed, writes the file, links it, then reads it back for
// display. The result is empty when nothing was saved; a failed read-back still returns the path,
// as the file is written by then.
QCoro::Task<QString> LyricPlayer::saveReload(Lyric lyric, Target target)
{
    const IDItem item = target.item;
    // Title A, artist B and a duration of 65670000 microseconds give "A - B [0:01:05.670000].txt".
    // The same three values give the same name, so a later save replaces that file.
    const QString name = item.ixd.title + QStringLiteral(" - ") + item.ixd.artist + QStringLiteral(" [")
        + durationText(target.duration) + QStringLiteral("].txt");
    QPointer<LyricPlayer> self(this);
    QString path;
    QString failure;
    try {
        if (item.ixd.id >= 0 && !co_await RequestItemPresent(m_index, item.ixd.id)) {
            if (self)
                setProblem(QStringLiteral("The lyric was not saved: “%1” is no longer in the library").arg(item.ixd.title));
            co_return QString();
        }
        path = co_await saveToFile(m_index, std::move(lyric), name);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return path;
    if (!failure.isEmpty()) {
        // The item's link is left as it was.
        setProblem(QStringLiteral("The lyric was not saved: %1").arg(failure));
        co_return QString();
    }
    setProblem({});
    if (item.ixd.id >= 0)
        leave(QStringLiteral("linking %1 to item %2").arg(path).arg(item.ixd.id),
              setlrcpath(m_index, int(item.ixd.id), path));
    // Reading back shows what later loads will show: tags hold hundredths, so a time of 1234567 is
    // written as [00:01.23] and returns as 1230000.
    Lyric saved;
    try {
        saved = co_await lrcfromfileName(path);
    } catch (const std::exception &error) {
        if (self)
            setProblem(QStringLiteral("The saved lyric could not be read back: %1").arg(QString::fromUtf8(error.what())));
        co_return path;
    }
    if (self && stillPlaying(item))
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
    // The playing item is taken before the picker opens, so the file is attached to that item even
    // if playback moves on while the user chooses.
    leave(QStringLiteral("attaching a lyric file"),
          [](QPointer<LyricPlayer> self, IDItem item, QQmlEngine *engine, QQuickWindow *window) -> QCoro::Task<> {
              const QList<TypeFile> picked = co_await PickFiles(engine, window);
              if (self && !picked.isEmpty())
                  co_await self->loadlrcFile(picked.first().path(), item);
          }(self, playingItem(), qmlEngine(from), from->window()));
}

void LyricPlayer::edit()
{
    leave(QStringLiteral("opening the lyric editor"), openEditor());
}

QCoro::Task<> LyricPlayer::openEditor()
{
    QPointer<LyricPlayer> self(this);
    const Target target = playingTarget();
    const IDItem &item = target.item;
    QString linked;
    if (item.ixd.id >= 0)
        linked = co_await getlrcpath(m_index, int(item.ixd.id));
    if (!self || !stillPlaying(item))
        co_return;
    // The target is stored before the signal, because an editor takes it from editorTarget when
    // its player is set.
    if (!linked.isEmpty()) {
        // The stored lyric itself: what is shown may be partial, still on
        // its way, or nothing because it could not be read.
        m_editorTarget = target;
        emit editorRequested(linked);
        co_return;
    }
    if (m_load != Load::Shown) {
        setProblem(m_load == Load::Loading ? QStringLiteral("The lyric is still loading") : m_problem);
        co_return;
    }
    // With no linked file, the shown lyric is saved first, so that the editor has a path to load.
    const QString path = co_await saveReload(m_lyric, target);
    if (self && !path.isEmpty()) {
        self->m_editorTarget = target;
        emit self->editorRequested(path);
    }
}

// For a viewport of 550 and content of 2000, index 10 gives (10 - 5) * 70 = 350, index 2 is raised
// from -210 to 0, and index 30 is lowered from 1750 to 1450. The inner maximum keeps the upper
// bound at 0 when the content is shorter than the viewport.
qreal LyricPlayer::scrollTarget(int index, qreal viewportHeight, qreal contentHeight)
{
    const qreal target = (index - viewportHeight / kScrollDivisor) * kRowHeight;
    return qBound<qreal>(0, target, qMax<qreal>(0, contentHeight - viewportHeight));
}
