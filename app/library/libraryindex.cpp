/*
 * Opens the index library on demand and answers the folder question once for all callers. The
 * first caller of folders() sends the request; those arriving meanwhile park their coroutine
 * handles in the shared FolderRequest and are resumed when it ends. Only a non-empty answer is
 * kept, and dataDir() is built on it.
 */
#include "libraryindex.h"

#include "bridge/bridgeerror.h"

#include <QDir>

#include <coroutine>
#include <exception>
#include <vector>

// One request of the folder list and the callers waiting for it.
struct LibraryIndex::FolderRequest {
    bool finished = false;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiters;
};

// Suspends until the request has finished (at once when it has).
struct LibraryIndex::JoinRequest {
    std::shared_ptr<FolderRequest> request;
    bool await_ready() const noexcept { return request->finished; }
    void await_suspend(std::coroutine_handle<> waiter) const { request->waiters.push_back(waiter); }
    void await_resume() const noexcept {}
};

LibraryIndex::LibraryIndex(QString libraryPath, QObject *parent)
    : QObject(parent)
    , m_loader(std::move(libraryPath))
{
}

LibraryIndex::~LibraryIndex() = default;

UtilsImpl &LibraryIndex::client()
{
    // m_client is set only when load() returns, so a load that throws leaves it null and the next
    // call loads again.
    if (!m_client) {
        m_client = m_loader.load();
        emit loaded();
    }
    return *m_client;
}

qint64 LibraryIndex::openedCount() const
{
    return m_client ? m_client->ports().openedCount() : 0;
}

qsizetype LibraryIndex::pendingCount() const
{
    return m_client ? m_client->ports().pendingCount() : 0;
}

// (The kept list is returned as a copy made here: co_return of an lvalue
// moves from it.)
QCoro::Task<QStringList> LibraryIndex::folders()
{
    if (m_folders)
        co_return QStringList(*m_folders);
    // The local shared_ptr keeps the request, and its error, readable after m_folderRequest is
    // reset.
    if (const std::shared_ptr<FolderRequest> running = m_folderRequest) {
        JoinRequest join{running};
        co_await join;
        if (running->error)
            std::rethrow_exception(running->error);
        co_return QStringList(*m_folders);
    }

    const auto request = std::make_shared<FolderRequest>();
    m_folderRequest = request;
    try {
        auto asked = client().listOfFolders();
        QStringList folders = co_await std::move(asked);
        if (folders.isEmpty())
            throw BridgeError(QStringLiteral("NO_FOLDER"), QStringLiteral("the folder list is empty"));
        m_folders = std::move(folders);
    } catch (...) {
        request->error = std::current_exception();
    }
    // Cleared before the waiters resume, so one that asks again after a failure starts a new
    // request instead of joining this finished one.
    m_folderRequest.reset();
    request->finished = true;
    for (std::coroutine_handle<> waiter : std::exchange(request->waiters, {}))
        waiter.resume();
    if (request->error)
        std::rethrow_exception(request->error);
    co_return QStringList(*m_folders);
}

QCoro::Task<QString> LibraryIndex::dataDir()
{
    // Called before the local variable of the same name hides the method. The list is never empty
    // here, so last() is valid: "/data" gives "/data/Vorlane".
    auto asked = folders();
    const QStringList folders = co_await std::move(asked);
    co_return folders.last() + QDir::separator() + QStringLiteral("Vorlane");
}
