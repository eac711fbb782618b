// The folder strip: the pictures and media of the folder beside the file
// being played, shown as a row under the player. One strip for the whole
// application: a new listing reuses the entries (and so the pictures already
// decoded) of the files it shares with the strip it replaces.
//
// Built by the composition root, which keeps it for the process and hands it
// to the player screens. Thread: UI thread only (listings run on the pool).
#pragma once

#include "filetype.h"
#include "mediarecords.h"

#include <QCoro/QCoroAsyncGenerator>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

// Strip entries are shared: a file that stays in the strip keeps its Shower,
// and with it the pictures already decoded for it. An entry is never changed
// once made, so any thread may read it.
using ShowerPtr = std::shared_ptr<const Shower>;
using ShowerList = QList<ShowerPtr>;

// A strip's entries as one value for the views: a binding passes the list
// along whole (one shared copy), never entry by entry.
struct ShowerEntries {
    Q_GADGET
    QML_VALUE_TYPE(showerEntries)
    Q_PROPERTY(int count READ count)
public:
    ShowerList list;

    int count() const { return int(list.size()); }
    friend bool operator==(const ShowerEntries &, const ShowerEntries &) = default;
};
Q_DECLARE_METATYPE(ShowerEntries)

class FolderStrip : public QObject
{
    Q_OBJECT
public:
    // Where the paths of a listing's new entries go, with their folder, once
    // the listing is set (the root sends them for indexing; tests watch).
    using Indexing = std::function<void(QStringList paths, QString folder)>;

    explicit FolderStrip(Indexing indexing, QObject *parent = nullptr);

    // The current strip, sorted by path; replaced whole by each listing.
    const ShowerList &current() const { return m_entries; }
    void setIndexing(Indexing indexing) { m_indexing = std::move(indexing); }

    // The strip states for a folder: the current strip at once, then the
    // folder's pictures and media (kept entries reused by path, new ones
    // made), sorted by path in code-unit order. Then the new files are
    // handed to the indexing, an empty list too. Stopping after an emission
    // skips what follows. The strip must outlive the generator.
    //
    // Runs and resumes on the UI thread; the listing, its sorting and its
    // matching against the strip run on a pool thread, so a big folder
    // never holds up a frame. Each listing is matched against the strip as
    // it is when the listing completes (a listing that finds the strip
    // replaced meanwhile is matched again), and the last to complete sets it.
    QCoro::AsyncGenerator<ShowerList> FolderShows(QString directory);

private:
    ShowerList m_entries;
    // How many times the strip has been replaced: a listing matched against
    // one generation may take the strip's place only while that generation
    // is still the current one.
    quint64 m_generation = 0;
    Indexing m_indexing;
};
