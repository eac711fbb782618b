// The folder watcher on Linux: inotify, one watch per folder (inotify does
// not watch below a folder by itself), kept up to date as folders come and
// go. One thread blocks in poll() on the inotify descriptor and on an
// eventfd that brings it new folder sets and the request to stop; it wakes
// on a timer only while a batch is being gathered. Nothing runs while
// nothing changes.
#include "folder_watcher.h"

#include "media_kinds.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace vorlane {
namespace {

// What a watched folder reports: entries created, deleted, moved in or out,
// files closed after writing or with changed times, and the folder itself
// deleted or moved. Unlinked entries still open report nothing more.
constexpr std::uint32_t kFolderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                                        IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;

// Folders deeper than this below the one being added are not watched (the
// folder walk stops at the same depth).
constexpr int kMaxDepth = 64;

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void reset(int fd = -1) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// Absolute paths without trailing separators, sorted, each once.
std::vector<std::string> normalised(std::vector<std::string> folders) {
    std::vector<std::string> out;
    for (auto &f : folders) {
        while (f.size() > 1 && f.back() == '/')
            f.pop_back();
        if (!f.empty() && f.front() == '/')
            out.push_back(std::move(f));
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::string childOf(const std::string &folder, const char *name) {
    return folder == "/" ? "/" + std::string(name) : folder + "/" + name;
}

bool isWithin(const std::string &path, const std::string &folder) {
    if (folder == "/")
        return true;
    return path.size() >= folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

class InotifyWatcher final : public FolderWatcher {
public:
    explicit InotifyWatcher(Deliver deliver)
        : deliver_(std::move(deliver)), wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        if (!wake_)
            throw std::system_error(errno, std::generic_category(), "eventfd for the folder watcher");
        thread_ = std::thread([this] { run(); });
    }

    ~InotifyWatcher() override {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        installed_.notify_all();
        signal();
        thread_.join();
    }

    void watch(std::vector<std::string> folders) override {
        folders = normalised(std::move(folders));
        std::unique_lock lock(mutex_);
        if (folders != asked_) {
            asked_ = std::move(folders);
            ++askedTicket_;
            signal();
        }
        const std::uint64_t ticket = askedTicket_;
        installed_.wait(lock, [&] { return stop_ || installedTicket_ >= ticket; });
    }

private:
    void signal() {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(wake_.get(), &one, sizeof one);
    }

    void run() {
        try {
            loop();
        } catch (const std::exception &e) {
            std::fprintf(stderr, "utils: the folder watch stopped: %s\n", e.what());
        } catch (...) {
            std::fputs("utils: the folder watch stopped\n", stderr);
        }
        // Nobody waits for a set that will never be installed.
        std::lock_guard lock(mutex_);
        stop_ = true;
        installed_.notify_all();
    }

    void loop() {
        for (;;) {
            pollfd fds[2] = {{wake_.get(), POLLIN, 0}, {inotify_.get(), POLLIN, 0}};
            int timeout = -1; // no timer unless a batch is being gathered
            if (!changed_.empty()) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(due_ - std::chrono::steady_clock::now());
                timeout = static_cast<int>(std::max<std::int64_t>(0, left.count()));
            }
            if (::poll(fds, inotify_ ? 2 : 1, timeout) < 0 && errno != EINTR)
                throw std::system_error(errno, std::generic_category(), "poll");
            if (fds[0].revents & POLLIN) {
                std::uint64_t count = 0;
                [[maybe_unused]] auto n = ::read(wake_.get(), &count, sizeof count);
                std::vector<std::string> roots;
                std::uint64_t ticket;
                {
                    std::lock_guard lock(mutex_);
                    if (stop_)
                        return;
                    roots = asked_;
                    ticket = askedTicket_;
                }
                if (ticket != installedTicket_) {
                    install(std::move(roots));
                    std::lock_guard lock(mutex_);
                    installedTicket_ = ticket;
                    installed_.notify_all();
                }
            }
            if (inotify_ && (fds[1].revents & POLLIN))
                readEvents();
            if (!changed_.empty() && std::chrono::steady_clock::now() >= due_)
                flush();
        }
    }

    // Watches `roots` from now on: folders under none of them are let go,
    // the new roots added (a folder watched already keeps its watch, so
    // nothing under a root kept is missed meanwhile).
    void install(std::vector<std::string> roots) {
        if (!inotify_) {
            inotify_.reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
            if (!inotify_) {
                std::fprintf(stderr, "utils: cannot watch folders for changes: %s\n", std::strerror(errno));
                return;
            }
        }
        for (auto it = dirs_.begin(); it != dirs_.end();) {
            const bool kept = std::any_of(roots.begin(), roots.end(),
                                          [&](const std::string &r) { return isWithin(it->second, r); });
            if (kept) {
                ++it;
                continue;
            }
            ::inotify_rm_watch(inotify_.get(), it->first);
            it = dirs_.erase(it);
        }
        outOfWatches_ = false;
        for (const auto &root : roots)
            if (std::find(roots_.begin(), roots_.end(), root) == roots_.end())
                addTree(root, true);
        roots_ = std::move(roots);
    }

    // Watches `top` and the folders below it. A root may be a link to a
    // folder; below it links are not followed, as in the folder walk.
    void addTree(const std::string &top, bool isRoot) {
        std::vector<std::pair<std::string, int>> todo{{top, 0}};
        bool first = true;
        while (!todo.empty()) {
            auto [dir, depth] = std::move(todo.back());
            todo.pop_back();
            if (!addOne(dir, first && isRoot))
                continue;
            first = false;
            if (depth >= kMaxDepth)
                continue;
            DIR *d = ::opendir(dir.c_str());
            if (!d)
                continue;
            while (const dirent *e = ::readdir(d)) {
                if (e->d_name[0] == '.')
                    continue;
                bool isDir = e->d_type == DT_DIR;
                if (e->d_type == DT_UNKNOWN) {
                    struct stat st {};
                    isDir = ::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
                }
                if (isDir)
                    todo.emplace_back(childOf(dir, e->d_name), depth + 1);
            }
            ::closedir(d);
        }
    }

    bool addOne(const std::string &dir, bool followLink) {
        const int wd = ::inotify_add_watch(inotify_.get(), dir.c_str(), kFolderEvents | (followLink ? 0 : IN_DONT_FOLLOW));
        if (wd < 0) {
            if (errno == ENOSPC && !outOfWatches_) {
                outOfWatches_ = true;
                std::fprintf(stderr,
                             "utils: out of folder watches (fs.inotify.max_user_watches); from %s on, some folders"
                             " are not watched for changes\n",
                             dir.c_str());
            }
            return false;
        }
        dirs_[wd] = dir; // a folder moved within the tree keeps its descriptor: the new path replaces the old
        return true;
    }

    // Lets go of `top` and every folder below it.
    void forgetTree(const std::string &top) {
        for (auto it = dirs_.begin(); it != dirs_.end();) {
            if (!isWithin(it->second, top)) {
                ++it;
                continue;
            }
            ::inotify_rm_watch(inotify_.get(), it->first);
            it = dirs_.erase(it);
        }
    }

    void readEvents() {
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t got = ::read(inotify_.get(), buffer, sizeof buffer);
            if (got <= 0)
                return; // EAGAIN: all read
            for (ssize_t at = 0; at < got;) {
                const auto *e = reinterpret_cast<const inotify_event *>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                handle(*e);
            }
        }
    }

    void handle(const inotify_event &e) {
        if (e.mask & IN_Q_OVERFLOW) { // events were lost: every root is to be walked
            for (const auto &root : roots_)
                note(root);
            return;
        }
        auto it = dirs_.find(e.wd);
        if (it == dirs_.end())
            return; // a folder let go of; its last events may still come
        const std::string dir = it->second;
        if (e.mask & IN_IGNORED) { // the folder is gone, and its watch with it
            dirs_.erase(it);
            return;
        }
        if (e.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
            // A folder below a root is reported by its parent (below); a root
            // has no watched parent.
            if (std::find(roots_.begin(), roots_.end(), dir) != roots_.end()) {
                if (e.mask & IN_MOVE_SELF)
                    forgetTree(dir);
                note(dir);
            }
            return;
        }
        if (e.len == 0 || e.name[0] == '.')
            return;
        std::string path = childOf(dir, e.name);
        if (e.mask & IN_ISDIR) {
            if (e.mask & IN_MOVED_FROM) // it may have left the tree: its watches would follow it there
                forgetTree(path);
            if (e.mask & (IN_CREATE | IN_MOVED_TO))
                addTree(path, false);
            if (e.mask & (IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE))
                note(std::move(path));
            return;
        }
        if (classifyName(e.name) != MediaKind::None)
            note(std::move(path));
    }

    void note(std::string path) {
        if (changed_.empty())
            due_ = std::chrono::steady_clock::now() + kGatherTime;
        changed_.insert(std::move(path));
    }

    void flush() {
        std::vector<std::string> paths(std::make_move_iterator(changed_.begin()), std::make_move_iterator(changed_.end()));
        changed_.clear();
        try {
            deliver_(std::move(paths));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "utils: changes of watched folders were not taken: %s\n", e.what());
        }
    }

    Deliver deliver_;
    Descriptor wake_; // eventfd: a new set to watch, or stop
    std::thread thread_;

    // Requests from other threads.
    std::mutex mutex_;
    std::condition_variable installed_;
    std::vector<std::string> asked_;
    std::uint64_t askedTicket_ = 0, installedTicket_ = 0;
    bool stop_ = false;

    // The watcher thread's own.
    Descriptor inotify_;
    std::unordered_map<int, std::string> dirs_; // watch descriptor -> folder
    std::vector<std::string> roots_;
    bool outOfWatches_ = false; // said once per set
    std::set<std::string> changed_; // gathered since the first change of the batch
    std::chrono::steady_clock::time_point due_;
};

} // namespace

std::unique_ptr<FolderWatcher> FolderWatcher::create(Deliver deliver) {
    return std::make_unique<InotifyWatcher>(std::move(deliver));
}

} // namespace vorlane
