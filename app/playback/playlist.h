// The list the controller moves through: its entries, the current index,
// whether it was opened as a list, and the guard that lets an end of media
// advance it at most once a second. It opens nothing itself: each move
// returns the entry to open. UI thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class Playlist : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    QStringList entries() const { return m_entries; }
    int index() const { return m_index; }
    bool listMode() const { return m_listMode; }
    bool endPending() const { return m_endPending; }

    // A single file opened: the entries go, the list mode stays.
    void clear();
    // A list opened: index 0 and list mode; the playable paths replace the
    // entries unless there are none (then the entries stay). Returns the
    // first entry to open, or the empty text when nothing is playable.
    QString openList(const QStringList &paths);
    // One step forward or back, wrapping round; returns the entry to open,
    // or the empty text when there are no entries.
    QString next();
    QString previous();

    // An end of media: right after the current event, in list mode, asks
    // for the next entry (advanceRequested); then ignores further ends for
    // one second.
    void noteEnd();

signals:
    void entriesChanged();
    void indexChanged();
    void advanceRequested();

private:
    void setEntries(const QStringList &entries);
    void setIndex(int index);
    QString current() const;

    QStringList m_entries;
    int m_index = 0;
    bool m_listMode = false;
    bool m_endPending = false;
};
