#include "folderstrip.h"

#include "folders.h"

#include <QFutureWatcher>
#include <QHash>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <coroutine>

namespace {
// Awaits a pool job and resumes the waiting coroutine on this thread from
// its event loop, always after returning to it, even when the job is done
// already: what a listing delivers then comes in the same order whether the
// folder is big or small. Awaited on the UI thread only, by a coroutine that
// stays alive until it resumes.
template<typename T>
class ResultFromEventLoop
{
public:
    explicit ResultFromEventLoop(QFuture<T> future) : m_future(std::move(future)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        // The watcher reports through this thread's events, even for a job
        // that is done already.
        auto *watcher = new QFutureWatcher<T>;
        QObject::connect(watcher, &QFutureWatcherBase::finished, [watcher, waiting] {
            watcher->deleteLater();
            waiting.resume();
        });
        watcher->setFuture(m_future);
    }
    T await_resume() { return m_future.result(); }

private:
    QFuture<T> m_future;
};

// A folder's strip files matched against a strip: one entry per file, in
// the files' order, and the paths of the entries made new.
struct MatchedFolder {
    QList<TypeFile> files;
    ShowerList entries;
    QStringList newPaths;
};

// The folder's pictures and media, sorted by path in code-unit order
// (case-sensitive, so upper case first). Any thread.
QList<TypeFile> stripFiles(const QString &directory)
{
    QList<TypeFile> files = folderfiles(directory);
    files.removeIf([](const TypeFile &file) {
        return file.type() != FileType::Image && file.type() != FileType::Extra;
    });
    std::sort(files.begin(), files.end(), [](const TypeFile &a, const TypeFile &b) { return a.path() < b.path(); });
    return files;
}

// Each file keeps the entry of `previous` with its exact path (the first,
// should a path occur twice) or gets a new one. Linear in both sizes. Any
// thread: `previous` is only read, and a Shower is a plain value (its image
// source a URL), so new ones may be made here.
MatchedFolder matchFiles(QList<TypeFile> files, const ShowerList &previous)
{
    QHash<QString, ShowerPtr> byPath;
    byPath.reserve(previous.size());
    for (auto entry = previous.crbegin(); entry != previous.crend(); ++entry)
        byPath.insert((*entry)->path, *entry);

    MatchedFolder matched;
    matched.entries.reserve(files.size());
    for (const TypeFile &file : files) {
        const auto same = byPath.constFind(file.path());
        if (same != byPath.cend()) {
            matched.entries.append(*same);
        } else {
            matched.entries.append(std::make_shared<const Shower>(Shower{file.path(), file.ReadImage()}));
            matched.newPaths.append(file.path());
        }
    }
    matched.files = std::move(files);
    return matched;
}
}

FolderStrip::FolderStrip(Indexing indexing, QObject *parent)
    : QObject(parent)
    , m_indexing(std::move(indexing))
{
}

QCoro::AsyncGenerator<ShowerList> FolderStrip::FolderShows(QString directory)
{
    co_yield m_entries;

    // The strip may be replaced by another listing while this one runs on
    // the pool; the match is then made again against the strip that
    // replaced it, so what is set always rests on the strip it replaces.
    // (The awaited jobs are named: GCC 12 may destroy a temporary of a
    // co_await expression twice.)
    quint64 generation = m_generation;
    ResultFromEventLoop listing(QtConcurrent::run(
        [directory, previous = m_entries] { return matchFiles(stripFiles(directory), previous); }));
    MatchedFolder matched = co_await listing;
    while (generation != m_generation) {
        generation = m_generation;
        ResultFromEventLoop again(QtConcurrent::run(matchFiles, std::move(matched.files), m_entries));
        matched = co_await again;
    }
    m_entries = matched.entries;
    ++m_generation;
    co_yield matched.entries;

    if (m_indexing)
        m_indexing(matched.newPaths, directory);
}
