// The library functions that touch the file system, and the thin wrappers
// over the remaining index operations: listing a folder, background indexing
// of some of its files, picking one file, the index status and the per-item
// lyric path. (The folder strip is FolderStrip, folderstrip.h.)
#pragma once

#include "bridge/records.h"
#include "filetype.h"
#include "mediarecords.h"

#include <QCoro/QCoroTask>

class LibraryIndex;
class QQmlEngine;
class QWindow;

// A folder's direct entries that are files of a known class, in the order
// the file system lists them. Listing errors are dropped. Any thread: it
// touches only the file system.
QList<TypeFile> folderfiles(const QString &directory);
// Swallows one listing error; the listing goes on.
void ignoreError(const QString &error);

// Schedules indexing of some files of one folder; returns at once.
void indexingtask(LibraryIndex &index, QStringList paths, QString folder);

// The file-open dialog for one file: the chosen file, or nothing.
QCoro::Task<QList<TypeFile>> PickFiles(QQmlEngine *engine, QWindow *parent);

QCoro::Task<astatus> getstatus(LibraryIndex &index);
// The lyric file stored for an item, or the empty text.
QCoro::Task<QString> getlrcpath(LibraryIndex &index, int id);
// Stores the lyric file for an item; completes once it is stored (throws
// when it could not be).
QCoro::Task<> setlrcpath(LibraryIndex &index, int id, QString path);
