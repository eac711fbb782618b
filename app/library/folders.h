// The library functions that touch the file system, and the thin wrappers
// over the remaining index operations: the folder strip beside the playing
// file, background indexing of its new files, picking one file, the index
// status and the per-item lyric path.
#pragma once

#include "bridge/records.h"
#include "filetype.h"
#include "mediarecords.h"

#include <QCoro/QCoroAsyncGenerator>
#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class QQmlEngine;
class QWindow;

// Strip entries are shared: a file that stays in the strip keeps its Shower,
// and with it the pictures already decoded for it. An entry is never changed
// once made, so any thread may read it.
using ShowerPtr = std::shared_ptr<const Shower>;
using ShowerList = QList<ShowerPtr>;

// A folder's direct entries that are files of a known class, in the order
// the file system lists them. Listing errors are dropped. Any thread: it
// touches only the file system.
QList<TypeFile> folderfiles(const QString &directory);
// Swallows one listing error; the listing goes on.
void ignoreError(const QString &error);

// The current folder strip, sorted by path; replaced whole by each listing.
// UI thread only.
const ShowerList &currentStrip();

// The strip states for a folder: the current strip at once, then the
// folder's pictures and media (kept entries reused by path, new ones made),
// sorted by path in code-unit order. Then the new files are sent for
// indexing (stripIndexing), an empty list too. Stopping after an emission
// skips what follows.
//
// Runs and resumes on the UI thread; the listing, its sorting and its
// matching against the strip run on a pool thread, so a big folder never
// holds up a frame. Each listing is matched against the strip as it is when
// the listing completes (a listing that finds the strip replaced meanwhile
// is matched again), and the last to complete sets it.
QCoro::AsyncGenerator<ShowerList> FolderShows(QString directory);

// Schedules indexing of some files of one folder; returns at once.
void indexingtask(QStringList paths, QString folder);

// What FolderShows hands the paths of its new entries and the folder to:
// indexingtask, unless replaced (tests watch it). UI thread only.
using StripIndexing = std::function<void(QStringList paths, QString folder)>;
StripIndexing &stripIndexing();

// The file-open dialog for one file: the chosen file, or nothing.
QCoro::Task<QList<TypeFile>> PickFiles(QQmlEngine *engine, QWindow *parent);

QCoro::Task<astatus> getstatus();
// The lyric file stored for an item, or the empty text.
QCoro::Task<QString> getlrcpath(int id);
// Stores the lyric file for an item; completes once the data directory is
// known, the store itself is left to run.
QCoro::Task<> setlrcpath(int id, QString path);
