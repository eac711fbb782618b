// The folder watcher on Windows: ReadDirectoryChangesW on each watched
// folder, with its whole subtree (the system follows folders as they come
// and go below it). One thread waits on an I/O completion port that gets
// every folder's reports, the new folder sets and the request to stop; it
// wakes on a timer only while a batch is being gathered. Nothing runs while
// nothing changes. What a report makes of a batch is in watch_notices.*.
#include "folder_watcher.h"

#include "path_text.h"
#include "utf16_text.h"
#include "value.h"
#include "watch_notices.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace vorlane {
namespace {

// Entries created, deleted or renamed (files and folders), and files
// written to. A folder's own time is left out: its entries report.
constexpr DWORD kChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE |
                           FILE_NOTIFY_CHANGE_SIZE;

// What the system fills per report; larger buffers are refused over the network.
constexpr DWORD kBufferBytes = 64 * 1024;

// The completion key of the wake-up: a new set to watch, or stop. Folders
// have keys from 1 on.
constexpr ULONG_PTR kWakeKey = 0;

// Absolute paths in their normal form, sorted, each once; others dropped.
std::vector<std::string> normalised(const std::vector<std::string> &folders) {
    std::vector<std::string> out;
    for (const auto &f : folders) {
        try {
            out.push_back(windowsNormalPath(f));
        } catch (const Failure &) {
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

bool isFolderNow(const std::string &path) {
    const DWORD attributes = ::GetFileAttributesW(utf8ToWide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// One watched folder and its report in progress. Its memory stays until the
// system has given back the report, also after the folder is let go.
struct Watched {
    std::string root;
    HANDLE folder = INVALID_HANDLE_VALUE;
    OVERLAPPED overlapped{};
    alignas(DWORD) unsigned char buffer[kBufferBytes];
    bool closing = false;

    ~Watched() {
        if (folder != INVALID_HANDLE_VALUE)
            ::CloseHandle(folder);
    }

    // Asks for the next report; false when the folder cannot be watched.
    bool read() {
        overlapped = OVERLAPPED{};
        return ::ReadDirectoryChangesW(folder, buffer, kBufferBytes, TRUE, kChanges, nullptr, &overlapped, nullptr);
    }

    // Ends the watch; the report in progress comes back, cancelled.
    void close() {
        closing = true;
        ::CancelIoEx(folder, &overlapped);
    }
};

class DirectoryChangesWatcher final : public FolderWatcher {
public:
    explicit DirectoryChangesWatcher(Deliver deliver)
        : deliver_(std::move(deliver)), port_(::CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1)) {
        if (!port_)
            throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                                    "completion port for the folder watcher");
        thread_ = std::thread([this] { run(); });
    }

    ~DirectoryChangesWatcher() override {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        installed_.notify_all();
        wake();
        thread_.join();
        ::CloseHandle(port_);
    }

    void watch(std::vector<std::string> folders) override {
        folders = normalised(folders);
        std::unique_lock lock(mutex_);
        if (folders != asked_) {
            asked_ = std::move(folders);
            ++askedTicket_;
            wake();
        }
        const std::uint64_t ticket = askedTicket_;
        installed_.wait(lock, [&] { return stop_ || installedTicket_ >= ticket; });
    }

private:
    void wake() { ::PostQueuedCompletionStatus(port_, 0, kWakeKey, nullptr); }

    void run() {
        try {
            loop();
        } catch (const std::exception &e) {
            std::fprintf(stderr, "utils: the folder watch stopped: %s\n", e.what());
        } catch (...) {
            std::fputs("utils: the folder watch stopped\n", stderr);
        }
        closeAll();
        // Nobody waits for a set that will never be installed.
        std::lock_guard lock(mutex_);
        stop_ = true;
        installed_.notify_all();
    }

    void loop() {
        for (;;) {
            DWORD timeout = INFINITE; // no timer unless a batch is being gathered
            if (!batch_.empty()) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(due_ - std::chrono::steady_clock::now());
                timeout = static_cast<DWORD>(std::max<std::int64_t>(0, left.count()));
            }
            DWORD bytes = 0;
            ULONG_PTR key = 0;
            OVERLAPPED *overlapped = nullptr;
            const BOOL ok = ::GetQueuedCompletionStatus(port_, &bytes, &key, &overlapped, timeout);
            if (overlapped) {
                completed(key, ok ? ERROR_SUCCESS : ::GetLastError(), bytes);
            } else if (ok && key == kWakeKey) {
                if (!takeRequests())
                    return;
            } else if (!ok && ::GetLastError() != WAIT_TIMEOUT) {
                throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                                        "GetQueuedCompletionStatus");
            }
            if (!batch_.empty() && std::chrono::steady_clock::now() >= due_)
                flush();
        }
    }

    // Installs the set asked for last; false when asked to stop.
    bool takeRequests() {
        std::vector<std::string> roots;
        std::uint64_t ticket;
        {
            std::lock_guard lock(mutex_);
            if (stop_)
                return false;
            roots = asked_;
            ticket = askedTicket_;
        }
        if (ticket != installedTicket_) {
            install(roots);
            std::lock_guard lock(mutex_);
            installedTicket_ = ticket;
            installed_.notify_all();
        }
        return true;
    }

    // Watches `roots` from now on: folders no longer asked for are let go,
    // new ones watched; a folder watched already keeps its watch, so nothing
    // under it is missed meanwhile.
    void install(const std::vector<std::string> &roots) {
        for (auto &[key, watched] : watched_)
            if (!watched->closing && !std::binary_search(roots.begin(), roots.end(), watched->root))
                watched->close();
        for (const auto &root : roots)
            if (std::find(roots_.begin(), roots_.end(), root) == roots_.end())
                add(root);
        roots_ = roots;
    }

    void add(const std::string &root) {
        auto watched = std::make_unique<Watched>();
        watched->root = root;
        // Deleting or renaming the folder stays possible while it is watched.
        watched->folder = ::CreateFileW(utf8ToWide(root).c_str(), FILE_LIST_DIRECTORY,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
        if (watched->folder == INVALID_HANDLE_VALUE)
            return; // missing or unreadable: not watched, as on Linux
        const ULONG_PTR key = nextKey_++;
        if (!::CreateIoCompletionPort(watched->folder, port_, key, 0) || !watched->read()) {
            std::fprintf(stderr, "utils: cannot watch %s for changes (error %lu)\n", root.c_str(), ::GetLastError());
            return;
        }
        watched_.emplace(key, std::move(watched));
    }

    // A report of the folder with this key came back (or its cancellation).
    void completed(ULONG_PTR key, DWORD error, DWORD bytes) {
        const auto it = watched_.find(key);
        if (it == watched_.end())
            return;
        Watched &watched = *it->second;
        if (watched.closing) {
            watched_.erase(it);
            return;
        }
        if (error == ERROR_SUCCESS && bytes > 0) {
            for (const Notice &notice : readNotices(watched.buffer, bytes))
                batch_.add(watched.root, notice, isFolderNow);
        } else {
            // Too much at once for the buffer (no bytes, or ERROR_NOTIFY_ENUM_DIR):
            // the folder is walked. Any other error ends its watch: it was
            // deleted or moved away (or its volume went), and the walk says what is left.
            batch_.addFolder(watched.root);
        }
        const bool goOn = (error == ERROR_SUCCESS || error == ERROR_NOTIFY_ENUM_DIR) && watched.read();
        if (!goOn)
            watched_.erase(it);
        noteBatch();
    }

    void noteBatch() {
        if (!batch_.empty() && !gathering_) {
            gathering_ = true;
            due_ = std::chrono::steady_clock::now() + kGatherTime;
        }
    }

    void flush() {
        gathering_ = false;
        try {
            deliver_(batch_.take());
        } catch (const std::exception &e) {
            std::fprintf(stderr, "utils: changes of watched folders were not taken: %s\n", e.what());
        }
    }

    // Cancels every report in progress and waits until each has come back,
    // so no buffer is freed while the system may still write to it.
    void closeAll() {
        for (auto &[key, watched] : watched_)
            if (!watched->closing)
                watched->close();
        while (!watched_.empty()) {
            DWORD bytes = 0;
            ULONG_PTR key = 0;
            OVERLAPPED *overlapped = nullptr;
            ::GetQueuedCompletionStatus(port_, &bytes, &key, &overlapped, INFINITE);
            if (overlapped)
                watched_.erase(key);
        }
    }

    Deliver deliver_;
    HANDLE port_;
    std::thread thread_;

    // Requests from other threads.
    std::mutex mutex_;
    std::condition_variable installed_;
    std::vector<std::string> asked_;
    std::uint64_t askedTicket_ = 0, installedTicket_ = 0;
    bool stop_ = false;

    // The watcher thread's own.
    std::map<ULONG_PTR, std::unique_ptr<Watched>> watched_;
    ULONG_PTR nextKey_ = 1;
    std::vector<std::string> roots_;
    NoticeBatch batch_;
    bool gathering_ = false;
    std::chrono::steady_clock::time_point due_;
};

} // namespace

std::unique_ptr<FolderWatcher> FolderWatcher::create(Deliver deliver) {
    return std::make_unique<DirectoryChangesWatcher>(std::move(deliver));
}

} // namespace vorlane
