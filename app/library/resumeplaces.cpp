/*
 * Reads and writes resume places through the index's client; both calls first await the data
 * directory that the client is handed.
 */
#include "resumeplaces.h"

#include "libraryindex.h"

#include <QDebug>

#include <exception>

QCoro::Task<qint64> resumePlaceOf(LibraryIndex &index, QString path)
{
    try {
        const QString dataDir = co_await index.dataDir();
        co_return co_await index.client().getresume(dataDir, path);
    } catch (const std::exception &e) {
        qWarning().noquote() << "no place kept for" << path << "is known:" << e.what();
    }
    co_return 0;
}

// Unlike in the read above, an exception is not caught here and reaches whoever awaits the task.
QCoro::Task<> keepResumePlace(LibraryIndex &index, qint64 id, qint64 position, qint64 length)
{
    const QString dataDir = co_await index.dataDir();
    co_await index.client().setresume(dataDir, int(id), position, length);
}
