// The lyric editor's state: the text being written, its lines, the
// selected line, and the line times (the text player's table, kept between
// edits). Stamping, stepping and clicking a time act on the player through
// the text player's playback hooks. Made by the editor view, which sets
// `player` and `fileName`; UI thread only.
#pragma once

#include "lyricplayer.h"

#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QStringList>
#include <QtQml/qqmlregistration.h>



class LyricEditorState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LyricPlayer *player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName NOTIFY fileNameChanged)
    // The text loaded from the file, for the view's text field.
    Q_PROPERTY(QString loadedText READ loadedText NOTIFY loaded)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY linesChanged)
    Q_PROPERTY(int selectedLine READ selectedLine NOTIFY selectedLineChanged)
    // Moves whenever a line time changes, so that time cells redraw.
    Q_PROPERTY(int timesRevision READ timesRevision NOTIFY timesChanged)
    // What became of the file's load and the last save, for the user: ""
    // while nothing needs saying.
    Q_PROPERTY(QString note READ note NOTIFY noteChanged)
    // False while the file is loading (what is typed then would be replaced
    // by the file's text) and after it failed to load.
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
public:
    // The wait between the file read and the text shown.
    static constexpr int kLoadDelayMs = 400;
    // The height of a time cell, and of a line of the text field beside it.
    static constexpr int kRowHeight = 60;

    explicit LyricEditorState(QObject *parent = nullptr);

    LyricPlayer *player() const { return m_player; }
    void setPlayer(LyricPlayer *player);
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &fileName);
    QString loadedText() const { return m_loadedText; }
    int lineCount() const { return int(m_lineTexts.size()); }
    const QStringList &lineTexts() const { return m_lineTexts; }
    int selectedLine() const { return m_selectedLine; }
    int timesRevision() const { return m_timesRevision; }
    QString note() const { return m_note; }
    bool ready() const { return m_load == Load::None || m_load == Load::Loaded; }

    // Fills the editor from `fileName` (when set): read, then shown after
    // kLoadDelayMs. A file that cannot be read leaves it empty and says so.
    Q_INVOKABLE void asyncload();
    // Every change of the text: its lines are taken as a separate step.
    Q_INVOKABLE void textEdited(const QString &text);

    // The editor's keys, which come before the text field's own: Ctrl+Down
    // stamps, Down and Up step (the keypad flag does not matter). Returns
    // whether the key was the editor's.
    Q_INVOKABLE bool key(int key, int modifiers);
    // Ctrl+Down: the next line, stamped with the playback position.
    Q_INVOKABLE void stampNext();
    // Down and Up: the next or previous line, then a seek to its time.
    Q_INVOKABLE void next();
    Q_INVOKABLE void previous();
    // A click on the time of `line`: selects it and seeks to its time.
    Q_INVOKABLE void selectLine(int line);
    // The time of `line` as the time column shows it.
    Q_INVOKABLE QString timeText(int line) const;
    // Gives every line of the text field the height of a time cell, so
    // that cell i stands beside line i (new lines take their block's format,
    // so only lines without it are touched).
    Q_INVOKABLE void fitLines(QQuickTextDocument *document) const;
    // Save: the lines with their times, saved for the item the editor was
    // opened on and shown if it still plays (not waited for); `note` says
    // how it went (also that the item has left the index: the text stays). Refused until the file has loaded, and for
    // good when it could not be read: what the editor holds then is not
    // the stored lyric, and saving it would replace that.
    Q_INVOKABLE void save();

signals:
    void playerChanged();
    void fileNameChanged();
    void loaded();
    void linesChanged();
    void selectedLineChanged();
    void timesChanged();
    void noteChanged();
    void readyChanged();

private:
    enum class Load { None, Loading, Loaded, Failed }; // of fileName

    QCoro::Task<> load(QString fileName);
    void setLineTexts(QStringList texts);
    void select(int line);
    // The last line the selection may reach: the text's last line, within
    // the time table.
    int lastSelectable() const;
    void seekToSelected();
    void setNote(const QString &note);
    void setLoad(Load load);

    QPointer<LyricPlayer> m_player;
    // The item the editor was opened on: Save writes for it, whatever
    // plays by then (taken with the player).
    LyricPlayer::Target m_target;
    QString m_fileName;
    QString m_loadedText;
    QStringList m_lineTexts;
    QString m_pendingText;
    bool m_splitQueued = false;
    int m_selectedLine = 0;
    int m_timesRevision = 0;
    Load m_load = Load::None;
    QString m_note;
};
