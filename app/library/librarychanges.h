// Tells the library views when what they show may have changed, so that the
// view on screen asks its query again: the index library's change count
// moved (an indexing run or the watch of the library folders added, changed
// or removed rows), or an item was opened (the history's order moved).
//
// Thread: UI thread only. Owned by the composition root.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>

#include <functional>

class LibraryIndex;

class LibraryChanges : public QObject
{
    Q_OBJECT
public:
    // Waits until the index's change count passes `since` (watching the
    // given folders) and returns the new count.
    using WaitChanges = std::function<QCoro::Task<qint64>(QStringList folders, qint64 since)>;

    explicit LibraryChanges(QObject *parent = nullptr);

    // Starts following the index with `wait`: one wait at a time, each
    // answer reported as indexChanged(). Stops quietly (one line on standard
    // error) when a wait fails, for example with an index library that
    // cannot watch. A second call does nothing.
    void follow(WaitChanges wait, QStringList folders);

    // An item was opened: its mark in the index moved.
    void noteOpened() { emit historyChanged(); }

signals:
    void indexChanged();
    void historyChanged();

private:
    QCoro::Task<> run(WaitChanges wait, QStringList folders);

    bool m_following = false;
    qint64 m_count = 0;
};

// Follows the index library's changes for the three library folders (music,
// pictures, videos), which it watches from then on (unless the environment
// sets VORLANE_NO_WATCH=1: then only the program's own indexing runs are
// followed). Failures are printed on standard error.
// The index must outlive the following (the root's lives for the process).
void followIndex(LibraryIndex &index, LibraryChanges *changes);
