// The lyric that follows playback: the lyric now shown (`lpa`), the index of
// its current line (`TEXTTicker`, -1 when there is none) and the position
// hook that moves it; loading a lyric for the item now playing, attaching a
// picked file, and saving a lyric under the item's own name.
//
// Each (re)load first clears what was shown (empty lyric, inert hook, -1),
// so a load that fails leaves nothing stale behind; a load overtaken by a
// newer one is dropped when it completes. A lyric attached or saved is
// linked to the item playing when the user asked, and shown only if that
// item still plays. What failed (a lyric that cannot be read, a save) is
// told to the user (`problem`). UI thread only.
#pragma once

#include "library/mediarecords.h"
#include "linetimes.h"
#include "lyric.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class LibraryIndex;
class QQuickItem;

class LyricPlayer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the application")
    Q_PROPERTY(int ticker READ TEXTTicker NOTIFY tickerChanged)
    Q_PROPERTY(bool empty READ isEmpty NOTIFY lyricChanged)
    Q_PROPERTY(QStringList lines READ lineTexts NOTIFY lyricChanged)
    // The current line's text; "" when there is none (or it is blank).
    Q_PROPERTY(QString currentText READ currentText NOTIFY currentTextChanged)
    // What the last load, attach or save could not do, for the user; "" when
    // it went well.
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
public:
    // What the text player asks of playback; the composition root points
    // each at the player.
    struct Playback {
        std::function<IDItem()> nowPlaying;
        // Installs the action called with every position report.
        std::function<void(std::function<void(qint64)>)> setIndexText;
        std::function<void(qint64)> seekTime; // microseconds
        std::function<qint64()> duration;     // microseconds
        std::function<qint64()> position;     // microseconds
    };

    // The item a lyric is saved for, and its length (part of the name).
    struct Target {
        IDItem item;
        qint64 duration = 0; // microseconds
    };

    LyricPlayer(LibraryIndex &index, Playback playback, QObject *parent = nullptr);

    const Lyric &lpa() const { return m_lyric; }
    bool isEmpty() const { return m_lyric.isEmpty(); }
    QStringList lineTexts() const;
    QString currentText() const;
    QString problem() const { return m_problem; }

    int TEXTTicker() const { return m_ticker; }
    // Listeners are told only of a new value.
    void setTEXTTicker(int index);

    // The editor's line times, kept for the life of the program.
    LineTimes &linetimes() { return m_lineTimes; }
    const Playback &playback() const { return m_playback; }

    // Shows `lr`, or (without it) the lyric of the item now playing, as a
    // separate step right after the current one; returns at once.
    Q_INVOKABLE void NewTextPlayer() { NewTextPlayer(std::nullopt); }
    void NewTextPlayer(std::optional<Lyric> lr);
    // The line index a position gives in `lyric`.
    static int lineForPosition(const Lyric &lyric, qint64 position);

    // Links `path` to `item` (the one playing when the user chose the file)
    // and shows it while that item plays.
    QCoro::Task<> loadlrcFile(QString path, IDItem item);
    QCoro::Task<> loadlrcFile(QString path) { return loadlrcFile(std::move(path), playingItem()); }
    // Saves `lyric` as "title - artist [duration].txt" for `target`, links
    // the saved file to it and shows it if that item still plays; returns
    // its path, "" when the save failed (said in `problem`; the item's link
    // is left as it was). An item that has left the index is not saved for.
    QCoro::Task<QString> saveReload(Lyric lyric, Target target);
    // The same for the item playing now.
    QCoro::Task<QString> saveReload(Lyric lyric) { return saveReload(std::move(lyric), playingTarget()); }
    IDItem playingItem() const;
    Target playingTarget() const;
    // The item the editor was last asked for (editorRequested); before
    // any, the item playing now. An editor takes it as it opens.
    Target editorTarget() const { return m_editorTarget ? *m_editorTarget : playingTarget(); }

    // What the views ask.
    Q_INVOKABLE void seekToLine(int line);
    // The file button: picks a file and attaches it.
    Q_INVOKABLE void pickFile(QQuickItem *from);
    // The edit button: asks for the editor (editorRequested) on the item's
    // linked lyric file as it is stored; without a link, saves what is
    // shown (a lyric beside the file or in its tags, or nothing) and opens
    // that. Never saves while the lyric is loading or after it failed.
    Q_INVOKABLE void edit();
    // The text page's scroll offset that puts line `index` at about 0.64 of
    // the viewport: (index - viewport / 110) * 70, kept inside the list.
    Q_INVOKABLE static qreal scrollTarget(int index, qreal viewportHeight, qreal contentHeight);

signals:
    void tickerChanged();
    void lyricChanged();
    void currentTextChanged();
    void problemChanged();
    void editorRequested(const QString &path);

private:
    QCoro::Task<> showLyric(std::optional<Lyric> lr, quint64 load);
    void setLyric(Lyric lyric);
    void updateCurrentText();
    void setProblem(const QString &problem);
    bool stillPlaying(const IDItem &item) const;
    QCoro::Task<> openEditor();

    LibraryIndex &m_index;
    Playback m_playback;
    Lyric m_lyric;
    int m_ticker = 0;
    QString m_currentText;
    LineTimes m_lineTimes;
    quint64 m_loads = 0; // the newest load's number
    enum class Load { Loading, Shown, Failed } m_load = Load::Shown; // of the newest load
    QString m_problem;
    std::optional<Target> m_editorTarget;
};
