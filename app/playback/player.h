// What the player's views show that is the same for all of them: the time
// text, the now-playing lines, the buffering cue, the file strip's scroll
// position; and the navigation the header and the status line start.
#pragma once

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "images/thumbnails.h"
#include "library/mediarecords.h"

class Media;
class Navigation;

class Player : public QObject
{
    Q_OBJECT
    // "position / length" in ASCII digits (the view sets them in the
    // tabular face "Jost Tabular"); changes once a second
    // while playing, not at every position report.
    Q_PROPERTY(QString timerText READ timerText NOTIFY timerTextChanged)
    // The now-playing item's title, and the second line (artist, album,
    // album artist, without repeats).
    Q_PROPERTY(QString nowTitle READ nowTitle NOTIFY nowPlayingChanged)
    Q_PROPERTY(QString nowBelow READ nowBelow NOTIFY nowPlayingChanged)
    // The header's now-playing part is shown while there is a title, or a
    // note that the file opened cannot play.
    Q_PROPERTY(bool nowShown READ nowShown NOTIFY nowPlayingChanged)
    // What the buffering cue shows, decided when buffering changes: the
    // now-playing item's picture while the file starts (position under 1 s),
    // a small dot later.
    Q_PROPERTY(bool cueShowsCover READ cueShowsCover NOTIFY cueShowsCoverChanged)
    // The scroll position of the player screen's file strip, shared by
    // every player screen: a reopened screen scrolls where the last was.
    Q_PROPERTY(ScrollController *selectioncontroller READ selectioncontroller CONSTANT)
public:
    Player(Media *media, Navigation *navigation, QObject *parent);

    QString timerText() const { return m_timerText; }
    QString nowTitle() const { return m_nowTitle; }
    QString nowBelow() const { return m_nowBelow; }
    bool nowShown() const { return !m_nowTitle.isEmpty() || m_problemShown; }
    bool cueShowsCover() const { return m_cueShowsCover; }
    ScrollController *selectioncontroller() { return &m_selectioncontroller; }

    // A tap on the header's preview: with fullTop, push `page` (the player
    // page); without, go back.
    Q_INVOKABLE void previewTapped(bool fullTop, const QJSValue &page);
    // A tap on the header's lyric line: with fullTop, push `page` (the text
    // view page); without, go back.
    Q_INVOKABLE void lyricTapped(bool fullTop, const QJSValue &page);
    // The artist link of the status line: leave the player page, and right
    // after that step push the artist page of the now-playing item's album
    // artist inside the main page's frame, without a transition.
    Q_INVOKABLE void openArtist();

    Q_INVOKABLE static QString formatDuration(qint64 microseconds);

signals:
    void timerTextChanged();
    void nowPlayingChanged();
    void cueShowsCoverChanged();
    // The artist page of the item's album artist is asked for (the root
    // connects it to the library).
    void artistRequested(const IDItem &item);

private:
    void refreshTimer();
    void refreshNowPlaying();
    void refreshCue();

    QPointer<Media> m_media;
    QPointer<Navigation> m_navigation;
    QString m_timerText;
    QString m_nowTitle;
    QString m_nowBelow;
    bool m_problemShown = false;
    bool m_cueShowsCover = true;
    ScrollController m_selectioncontroller;
};
