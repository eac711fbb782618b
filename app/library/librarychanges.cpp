#include "librarychanges.h"

#include "background.h"
#include "libraryindex.h"

#include <QPointer>

#include <cstdio>
#include <exception>

LibraryChanges::LibraryChanges(QObject *parent)
    : QObject(parent)
{
}

void LibraryChanges::follow(WaitChanges wait, QStringList folders)
{
    if (m_following || !wait)
        return;
    m_following = true;
    run(std::move(wait), std::move(folders));
}

QCoro::Task<> LibraryChanges::run(WaitChanges wait, QStringList folders)
{
    QPointer<LibraryChanges> self(this);
    // The folders are named once: the index library keeps watching them.
    QStringList watch = std::move(folders);
    for (;;) {
        qint64 count = 0;
        try {
            count = co_await wait(watch, m_count);
        } catch (const std::exception &error) {
            std::fprintf(stderr, "following the index stopped: %s\n", error.what());
            break;
        }
        if (!self)
            co_return;
        watch.clear();
        if (count <= m_count)
            continue;
        m_count = count;
        emit indexChanged();
    }
    if (self)
        m_following = false;
}

namespace {
// Everything it uses comes in as parameters: a coroutine lambda's captures
// would be gone with the lambda before it resumes.
QCoro::Task<> startFollowing(LibraryIndex &index, QPointer<LibraryChanges> target)
{
    QStringList folders = co_await index.folders();
    const QString dataDir = co_await index.dataDir();
    // The last entry is where the index lives, not a library folder.
    if (!folders.isEmpty())
        folders.removeLast();
    // Benchmarks compare the idle cost with and without the watch.
    if (qEnvironmentVariableIntValue("VORLANE_NO_WATCH") == 1)
        folders.clear();
    if (target)
        target->follow([index = &index, dataDir](QStringList watch, qint64 since) {
            return index->client().waitChanges(dataDir, watch, since);
        }, folders);
}
}

void followIndex(LibraryIndex &index, LibraryChanges *changes)
{
    leave(QStringLiteral("following the index"), startFollowing(index, changes));
}
