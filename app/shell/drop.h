// Files dropped onto the main window: the drop's state the views show
// (`dropping`), the paths of each drop (`dropitems`) and the count of its
// items still being read (`dropqueue`), and what a completed drop does.
#pragma once

#include "library/mediarecords.h"
#include "lyrics/lyric.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>

class QMimeData;

class Drops : public QObject
{
    Q_OBJECT
    // A drag is over the window.
    Q_PROPERTY(bool dropping READ dropping NOTIFY droppingChanged)
    // Items of the newest drop still to be accounted for, minus one: -2
    // before the first drop, -1 once the newest drop is complete.
    Q_PROPERTY(int dropqueue READ dropqueue NOTIFY dropqueueChanged)
public:
    explicit Drops(QObject *parent = nullptr) : QObject(parent) {}

    bool dropping() const { return m_dropping; }
    void setDropping(bool dropping);
    int dropqueue() const { return m_dropqueue; }
    // One list of paths per drop, in drop order; the newest is filled as its
    // items are read. Nothing is removed.
    const QList<QStringList> &dropitems() const { return m_dropitems; }

    // A drop of `data` was performed. Its items are the URLs it lists (one
    // each, in order) or, without any, one item of whatever it carries.
    // A local file's path is added when its value arrives, after the current
    // event, in order; other items are accounted for at once. An item that
    // cannot be read prints "Error reading value " and the reason.
    void take(const QMimeData &data);

signals:
    void droppingChanged();
    void dropqueueChanged();

private:
    void setDropqueue(int value);
    void arrived(const QUrl &url);

    bool m_dropping = false;
    int m_dropqueue = -2;
    QList<QStringList> m_dropitems;
};

// What a completed drop calls on.
struct DropActions {
    // Reads a file as lyrics; throws when it is no text file.
    std::function<QCoro::Task<LyricLines>(QString path)> readLyric;
    // The item playing now.
    std::function<IDItem()> nowPlaying;
    // Links the file as the lyric of `item` and shows it while that plays.
    std::function<void(QString path, IDItem item)> loadlrcFile;
    // Makes the files the playlist (it keeps pictures and media only).
    std::function<void(QStringList paths, int start)> loadMediaList;
};

// Attaches the completion listener to `drops.dropqueue`: once a drop is
// complete, a single dropped lyric file (one that is no picture or media
// file by its name and reads as non-empty lyrics) becomes the lyric of the
// item that was playing when the drop completed (not of one that started
// while the file was read), and the dropped files go to loadMediaList.
void listeners(Drops &drops, DropActions actions);
