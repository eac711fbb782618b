/*
 * Turns typing, keys and clicks into lines, a selected line and stamped times, and builds the
 * lyric to save from them. Loading, stamping, stepping and saving need the player, because its
 * table holds the times. Text passes through textEdited and is split one step later, so the line
 * count and the selection limit follow the last split rather than the last keystroke. Loading and
 * saving are coroutines that check a QPointer after waiting, since the editor may be closed
 * meanwhile.
 */
#include "lyriceditorstate.h"

#include "library/background.h"
#include "lyricfiles.h"

#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QCoro/QCoroTimer>

LyricEditorState::LyricEditorState(QObject *parent) : QObject(parent) {}

// The target is copied at this moment, so an item that starts playing later does not change where
// save writes. Setting a null player keeps the earlier target.
void LyricEditorState::setPlayer(LyricPlayer *player)
{
    if (m_player == player)
        return;
    if (m_player)
        disconnect(m_player, nullptr, this, nullptr);
    m_player = player;
    if (m_player)
        m_target = m_player->editorTarget();
    emit playerChanged();
}

void LyricEditorState::setFileName(const QString &fileName)
{
    if (m_fileName == fileName)
        return;
    m_fileName = fileName;
    emit fileNameChanged();
}

void LyricEditorState::setNote(const QString &note)
{
    if (m_note == note)
        return;
    m_note = note;
    emit noteChanged();
}

// Signals only when readiness flips: Loading to Failed emits nothing, as neither state is ready.
void LyricEditorState::setLoad(Load load)
{
    const bool wasReady = ready();
    m_load = load;
    if (ready() != wasReady)
        emit readyChanged();
}

void LyricEditorState::asyncload()
{
    if (m_fileName.isEmpty())
        return;
    setLoad(Load::Loading);
    setNote(QStringLiteral("Loading…"));
    leave(QStringLiteral("loading %1 into the editor").arg(m_fileName), load(m_fileName));
}

QCoro::Task<> LyricEditorState::load(QString fileName)
{
    QPointer<LyricEditorState> self(this);
    LyricLines lines;
    QString failure;
    try {
        lines = co_await lrceditablefromfilename(fileName);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        setLoad(Load::Failed);
        setNote(QStringLiteral("The lyric could not be read: %1").arg(failure));
        co_return; // the editor stays empty
    }
    QTimer delay;
    delay.setSingleShot(true);
    delay.start(kLoadDelayMs);
    co_await delay;
    if (!self || !m_player)
        co_return;
    setLoad(Load::Loaded);
    setNote({});
    // The times go into the table before the line and time signals, so views that redraw on those
    // signals read the new values. Slots beyond the loaded lines keep what an earlier edit left
    // there.
    for (int i = 0; i < lines.times.size(); ++i)
        m_player->linetimes().set(i, lines.times[i]);
    m_loadedText = lines.joined;
    setLineTexts(lines.texts);
    ++m_timesRevision;
    emit timesChanged();
    emit loaded();
}

// Edits that arrive before the queued split runs share it, and it takes the newest text. Empty
// parts are kept: "a\nb\n" gives three lines, and an empty text gives one.
void LyricEditorState::textEdited(const QString &text)
{
    m_pendingText = text;
    if (m_splitQueued)
        return;
    m_splitQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_splitQueued = false;
        setLineTexts(m_pendingText.split(u'\n'));
    });
}

void LyricEditorState::setLineTexts(QStringList texts)
{
    if (texts == m_lineTexts)
        return;
    m_lineTexts = std::move(texts);
    emit linesChanged();
}

// Three lines give 2, 1500 lines give 999, and no lines give -1, which is why the stepping methods
// return early on an empty list.
int LyricEditorState::lastSelectable() const
{
    return qMin(lineCount(), LineTimes::kSlots) - 1;
}

void LyricEditorState::select(int line)
{
    if (m_selectedLine == line)
        return;
    m_selectedLine = line;
    emit selectedLineChanged();
}

bool LyricEditorState::key(int key, int modifiers)
{
    // The match on modifiers is exact, so Shift+Down or Ctrl+Shift+Down returns false and is left
    // to the text field.
    const auto pressed = Qt::KeyboardModifiers(modifiers) & ~Qt::KeypadModifier;
    if (key == Qt::Key_Down && pressed == Qt::ControlModifier)
        stampNext();
    else if (key == Qt::Key_Down && pressed == Qt::NoModifier)
        next();
    else if (key == Qt::Key_Up && pressed == Qt::NoModifier)
        previous();
    else
        return false;
    return true;
}

void LyricEditorState::stampNext()
{
    if (!m_player || lineCount() == 0)
        return;
    select(qMin(m_selectedLine + 1, lastSelectable()));
    const auto &position = m_player->playback().position;
    m_player->linetimes().set(m_selectedLine, position ? position() : 0);
    ++m_timesRevision;
    emit timesChanged();
}

void LyricEditorState::next()
{
    if (!m_player || lineCount() == 0)
        return;
    select(qMin(m_selectedLine + 1, lastSelectable()));
    seekToSelected();
}

void LyricEditorState::previous()
{
    if (!m_player || lineCount() == 0)
        return;
    select(qMax(m_selectedLine - 1, 0));
    seekToSelected();
}

void LyricEditorState::seekToSelected()
{
    // As its own step, after the selection is drawn; to the line selected
    // by this key press.
    QTimer::singleShot(0, this, [this, line = m_selectedLine] {
        if (m_player && m_player->playback().seekTime)
            m_player->playback().seekTime(m_player->linetimes().at(line));
    });
}

void LyricEditorState::selectLine(int line)
{
    if (!m_player || line < 0 || line > lastSelectable())
        return;
    select(line);
    if (m_player->playback().seekTime)
        m_player->playback().seekTime(m_player->linetimes().at(line));
}

QString LyricEditorState::timeText(int line) const
{
    return durationText(m_player ? m_player->linetimes().at(line) : 0);
}

void LyricEditorState::save()
{
    if (!m_player)
        return;
    if (m_load == Load::Loading) {
        setNote(QStringLiteral("Not saved: the lyric is still loading"));
        return;
    }
    if (m_load == Load::Failed)
        return; // the note says why already
    const Lyric lyric = Lyric::fromList(m_lineTexts, m_player->linetimes());
    setNote(QStringLiteral("Saving…"));
    // The lambda captures nothing and takes all it needs as parameters: those are copied into the
    // coroutine's frame, while captures would die with the temporary lambda at the first
    // suspension.
    leave(QStringLiteral("saving the edited lyric"),
          [](QPointer<LyricEditorState> self, QPointer<LyricPlayer> player, Lyric lyric,
             LyricPlayer::Target target) -> QCoro::Task<> {
              if (!player)
                  co_return;
              const QString path = co_await player->saveReload(std::move(lyric), target);
              if (!self)
                  co_return;
              // An empty path means that nothing was saved; the player's problem text then holds
              // the reason.
              self->setNote(path.isEmpty() ? (player ? player->problem() : QStringLiteral("The lyric was not saved"))
                                           : QStringLiteral("Saved"));
          }(QPointer<LyricEditorState>(this), m_player, lyric, m_target));
}

void LyricEditorState::fitLines(QQuickTextDocument *document) const
{
    QTextDocument *text = document ? document->textDocument() : nullptr;
    if (!text)
        return;
    for (QTextBlock block = text->begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        if (format.lineHeightType() == QTextBlockFormat::FixedHeight && format.lineHeight() == kRowHeight)
            continue;
        // setBlockFormat replaces the whole format, so a copy is changed to keep the block's other
        // settings.
        QTextBlockFormat fitted = format;
        fitted.setLineHeight(kRowHeight, QTextBlockFormat::FixedHeight);
        QTextCursor cursor(block);
        cursor.setBlockFormat(fitted);
    }
}
