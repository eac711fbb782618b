// The C ABI of utils.h. Every function here returns at once and never lets an
// exception out: argument memory is taken over first (so it is freed on every
// path), the work is queued, and failures become error replies.
#include "utils.h"

#include "folders.h"
#include "indexer.h"
#include "library_watch.h"
#include "path_text.h"
#include "pictures.h"
#include "queries.h"
#include "reply.h"
#include "runtime.h"
#include "store.h"
#include "stored_files.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

using namespace vorlane;

namespace {

// The delete forms match the new forms in new_uint_8_list_0. Null is accepted, which the deleters
// below rely on for entries that were not set.
void freeList(wire_uint_8_list *list) {
    if (!list)
        return;
    delete[] list->ptr;
    delete list;
}

struct ListFree {
    void operator()(wire_uint_8_list *l) const { freeList(l); }
};
// Frees each string, then the pointer array, then the list itself. new_StringList_0 starts the
// array with null entries, so a list that was filled only in part can be freed too.
struct StringListFree {
    void operator()(wire_StringList *l) const {
        if (!l)
            return;
        for (int32_t i = 0; i < l->len; ++i)
            freeList(l->ptr[i]);
        delete[] l->ptr;
        delete l;
    }
};
// Owns both strings as well as the box; either may still be null.
struct StringFileFree {
    void operator()(wire_StringFile *f) const {
        if (!f)
            return;
        freeList(f->content);
        freeList(f->path);
        delete f;
    }
};
using ListArg = std::unique_ptr<wire_uint_8_list, ListFree>;
using StringListArg = std::unique_ptr<wire_StringList, StringListFree>;
using StringFileArg = std::unique_ptr<wire_StringFile, StringFileFree>;

// Copies the bytes, so the result stays valid after the argument is freed. Null or a length of
// zero or less gives an empty string, so callers cannot tell a missing argument from an empty one.
// The length decides the end, not a zero byte.
std::string text(const wire_uint_8_list *l) {
    if (!l || !l->ptr || l->len <= 0)
        return {};
    return std::string(reinterpret_cast<const char *>(l->ptr), static_cast<std::size_t>(l->len));
}

// Rethrows the stored exception to sort it by type. The order of the handlers matters: Failure and
// std::bad_alloc both derive from std::exception, so putting that handler first would lose the
// code and details of a Failure.
void replyFailure(std::int64_t port, const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const Failure &f) {
        postError(port, f.code(), f.what(), f.details());
    } catch (const std::bad_alloc &) {
        postError(port, "out_of_memory", "out of memory");
    } catch (const std::exception &e) {
        postError(port, "internal", e.what());
    } catch (...) {
        postError(port, "internal", "unknown error");
    }
}

// A port answered once: by its task, or as cancelled when the library
// unloads while the task is still running (task_queue.h), whichever is first.
class OncePort {
public:
    explicit OncePort(std::int64_t port) : port_(port) {}
    std::int64_t port() const { return port_; }
    // True for the first caller only.
    bool take() { return !answered_.exchange(true); }
    // Serves both as the cancel of a queued task and as the abandon of a running one. It does
    // nothing when the task has already claimed the port.
    void cancel() {
        if (take())
            postError(port_, "cancelled", "the library is unloading");
    }

private:
    std::int64_t port_;
    // Atomic because the step and the shutdown may reach for the port at the same time from
    // different threads; exchange lets exactly one of them see false.
    std::atomic<bool> answered_{false};
};

// Queues `work` (returning the reply value) on `queue`; it replies once.
template <typename Work>
void submit(TaskQueue &queue, std::int64_t port, Work work, Urgency urgency = Urgency::Background) {
    // std::function requires a copyable callable. Behind a shared pointer the work itself need not
    // be copyable, and it can change its own state although the step lambda is const.
    auto job = std::make_shared<Work>(std::move(work));
    // One object shared by the step, cancel and abandon, so a single flag decides who answers. It
    // also stays alive for a step whose thread was left behind.
    auto once = std::make_shared<OncePort>(port);
    queue.push(Task{[once, job] {
                        Value result;
                        try {
                            result = (*job)();
                        } catch (...) {
                            // When the port was answered as cancelled in the meantime, the error
                            // is dropped, as is a result below.
                            if (once->take())
                                replyFailure(once->port(), std::current_exception());
                            return false;
                        }
                        if (once->take())
                            postSuccess(once->port(), result);
                        // The work is done in one step, so the task is not queued again.
                        return false;
                    },
                    [once] { once->cancel(); }, [once] { once->cancel(); }},
               urgency);
}

// As submit, for work on the index of `dataDir`: a failure that says the
// index file is damaged is reported to its store (which replaces it).
template <typename Work>
void submitOn(TaskQueue &queue, std::int64_t port, const std::string &dataDir, Work work,
              Urgency urgency = Urgency::Background) {
    // dataDir is captured by value because the task runs after the caller's string may be gone.
    // The lambda is mutable so that work may be a callable that changes its own state.
    submit(
        queue, port,
        [dataDir, work = std::move(work)]() mutable {
            try {
                return work();
            } catch (const Failure &f) {
                // The store is told first, then the exception that unlessCancelled makes of the
                // failure goes on to the step in submit, which replies with it. Exceptions of
                // other types pass through here untouched.
                Store::noteFailure(dataDir, f);
                throw Store::unlessCancelled(f);
            }
        },
        urgency);
}

// Runs the body of an entry point; anything it throws becomes the reply.
template <typename Body>
void guarded(std::int64_t port, Body body) noexcept {
    // Covers what is thrown on the calling thread: copying the arguments, normalising paths,
    // queueing. Errors inside a queued task are answered by its own step. The inner try is needed
    // because building an error reply can throw too, and an exception leaving a noexcept function
    // would end the process.
    try {
        body();
    } catch (...) {
        try {
            replyFailure(port, std::current_exception());
        } catch (...) {
            std::fputs("utils: could not even reply with an error\n", stderr);
        }
    }
}

} // namespace

extern "C" {

// The caller fills the list and passes it to a wire function, which then frees it. A length of
// zero or less gives a valid list with a null ptr and len 0; null is returned only when memory
// runs out. The nothrow forms keep std::bad_alloc from crossing the C boundary.
UTILS_API wire_uint_8_list *new_uint_8_list_0(int32_t len) {
    auto *list = new (std::nothrow) wire_uint_8_list{nullptr, 0};
    if (!list)
        return nullptr;
    if (len > 0) {
        list->ptr = new (std::nothrow) uint8_t[static_cast<std::size_t>(len)]();
        if (!list->ptr) {
            delete list;
            return nullptr;
        }
        list->len = len;
    }
    return list;
}

// The trailing () on the array sets each entry to null, so freeing the list before all entries are
// filled is well defined. Entries put in belong to the list from then on.
UTILS_API wire_StringList *new_StringList_0(int32_t len) {
    auto *list = new (std::nothrow) wire_StringList{nullptr, 0};
    if (!list)
        return nullptr;
    if (len > 0) {
        list->ptr = new (std::nothrow) wire_uint_8_list *[static_cast<std::size_t>(len)]();
        if (!list->ptr) {
            delete list;
            return nullptr;
        }
        list->len = len;
    }
    return list;
}

// Both strings start as null; those set later are freed together with the box by wire_save_file.
UTILS_API wire_StringFile *new_box_autoadd_string_file_0(void) {
    return new (std::nothrow) wire_StringFile{nullptr, nullptr};
}

UTILS_API void store_dart_post_cobject(utils_post_fn post) { setPostFunction(post); }

UTILS_API void wire_list_of_folders(int64_t port_) {
    guarded(port_, [&] { submit(readers(), port_, [] { return listOfFolders(); }); });
}

UTILS_API void wire_list_of_groups(int64_t port_, wire_uint_8_list *folder) {
    // Frees the list when this function returns, which may be before the task runs. That is why
    // the tasks here capture strings copied by text() and never the argument pointers.
    ListArg a(folder);
    guarded(port_, [&] {
        std::string f = text(a.get());
        if (!f.empty()) // nothing to list: an empty list
            f = normalPath(f);
        submit(readers(), port_, [f] { return listOfGroups(f); });
    });
}

UTILS_API void wire_getindexbyquery(int64_t port_, wire_uint_8_list *data_dir, wire_uint_8_list *query) {
    ListArg a(data_dir), b(query);
    guarded(port_, [&] {
        // Unlike paths elsewhere, the clause is passed on exactly as received.
        std::string dir = text(a.get()), clause = text(b.get());
        submitOn(readers(), port_, dir, [dir, clause] { return queryByClause(dir, clause); });
    });
}

UTILS_API void wire_get_group_list_indexes(int64_t port_, wire_uint_8_list *data_dir,
                                           wire_uint_8_list *filter, wire_uint_8_list *order,
                                           int32_t by, int32_t year) {
    ListArg a(data_dir), b(filter), c(order);
    guarded(port_, [&] {
        std::string dir = text(a.get()), f = text(b.get()), o = text(c.get());
        submitOn(readers(), port_, dir, [dir, f, o, by, year] { return groupedQuery(dir, f, o, by, year); });
    });
}

UTILS_API void wire_marknget(int64_t port_, wire_uint_8_list *data_dir, wire_uint_8_list *path) {
    ListArg a(data_dir), b(path);
    guarded(port_, [&] {
        // The path is normalised here, before queueing, so a failure in it is answered by guarded
        // and no task is queued.
        std::string dir = text(a.get()), p = normalPath(text(b.get()));
        // The song being played: before any indexing step waiting in the queue.
        submitOn(
            writer(), port_, dir, [dir, p] { return markAndGetWrite(dir, p); }, Urgency::User);
    });
}

UTILS_API void wire_indexfolder(int64_t port_, wire_uint_8_list *data_dir, wire_uint_8_list *folder) {
    ListArg a(data_dir), b(folder);
    // The port is handed to startIndexFolder, which takes over replying; guarded answers only if
    // something is thrown before it returns.
    guarded(port_, [&] { startIndexFolder(port_, text(a.get()), normalPath(text(b.get()))); });
}

UTILS_API void wire_indexfromlist(int64_t port_, wire_uint_8_list *data_dir, wire_uint_8_list *folder,
                                  wire_StringList *paths) {
    ListArg a(data_dir), b(folder);
    StringListArg c(paths);
    guarded(port_, [&] {
        // Hides the parameter of the same name, which b already owns.
        const std::string folder = normalPath(text(b.get()));
        // Each file by its normal path; a relative one is taken in the folder.
        std::vector<std::string> list;
        if (c && c->ptr)
            for (int32_t i = 0; i < c->len; ++i) {
                std::string p = text(c->ptr[i]);
                // Empty and null entries are skipped. With folder "/m", the entry "a.mp3" is
                // joined to "/m/a.mp3" before it is normalised, while "/x/b.mp3" is taken without
                // the folder.
                if (!p.empty())
                    list.push_back(normalPath(isAbsolutePath(p) ? p : folder + kPathSeparator + p));
            }
        startIndexList(port_, text(a.get()), folder, std::move(list));
    });
}

UTILS_API void wire_getinfo(int64_t port_, wire_uint_8_list *data_dir, int32_t id) {
    ListArg a(data_dir);
    guarded(port_, [&] {
        std::string dir = text(a.get());
        submitOn(readers(), port_, dir, [dir, id] { return getInfo(dir, id); });
    });
}

UTILS_API void wire_setinfo(int64_t port_, wire_uint_8_list *data_dir, int32_t id, wire_uint_8_list *info) {
    ListArg a(data_dir), b(info);
    guarded(port_, [&] {
        std::string dir = text(a.get()), t = text(b.get());
        // Runs on the writer queue ahead of Background tasks. An empty Value is the reply for
        // success, as there is nothing to return; a failure arrives as an error reply instead.
        submitOn(
            writer(), port_, dir,
            [dir, id, t] {
                setInfoWrite(dir, id, t);
                return Value();
            },
            Urgency::User);
    });
}

UTILS_API void wire_getresume(int64_t port_, wire_uint_8_list *data_dir, wire_uint_8_list *path) {
    ListArg a(data_dir), b(path);
    guarded(port_, [&] {
        // Normalised the same way as in wire_marknget, so different spellings of one path lead to
        // the same lookup.
        std::string dir = text(a.get()), p = normalPath(text(b.get()));
        submitOn(readers(), port_, dir, [dir, p] { return resumePlaceOf(dir, p); });
    });
}

UTILS_API void wire_resumeplaces(int64_t port_, wire_uint_8_list *data_dir) {
    ListArg a(data_dir);
    guarded(port_, [&] {
        std::string dir = text(a.get());
        submitOn(readers(), port_, dir, [dir] { return resumePlaces(dir); });
    });
}

UTILS_API void wire_setresume(int64_t port_, wire_uint_8_list *data_dir, int32_t id, int64_t position,
                              int64_t length) {
    ListArg a(data_dir);
    guarded(port_, [&] {
        std::string dir = text(a.get());
        submitOn(
            writer(), port_, dir,
            [dir, id, position, length] {
                keepResumePlaceWrite(dir, id, position, length);
                return Value();
            },
            Urgency::User);
    });
}

UTILS_API void wire_tagimage(int64_t port_, wire_uint_8_list *path, int32_t reserved) {
    ListArg a(path);
    (void)reserved;
    guarded(port_, [&] {
        std::string p = text(a.get());
        // Plain submit, since there is no data directory whose store could be told of a damaged
        // index. The path is passed as given, without normalPath.
        submit(readers(), port_, [p] { return tagImage(p); });
    });
}

UTILS_API void wire_frameimageascache(int64_t port_, wire_uint_8_list *data_dir, wire_uint_8_list *path,
                                      int32_t reserved) {
    ListArg a(data_dir), b(path);
    (void)reserved;
    guarded(port_, [&] {
        std::string dir = text(a.get()), p = text(b.get());
        // Also plain submit although a data directory is given: a Failure from here becomes the
        // reply without going through Store::noteFailure.
        submit(readers(), port_, [dir, p] { return frameImageAsCache(dir, p); });
    });
}

UTILS_API void wire_get_file(int64_t port_, wire_uint_8_list *data_dir, wire_uint_8_list *name) {
    ListArg a(data_dir), b(name);
    guarded(port_, [&] {
        std::string dir = text(a.get()), n = text(b.get());
        submit(readers(), port_, [dir, n] { return getStoredFile(dir, n); });
    });
}

UTILS_API void wire_save_file(int64_t port_, wire_StringFile *file) {
    StringFileArg a(file);
    guarded(port_, [&] {
        // Thrown inside guarded, so a null box still gets an answer on its port instead of leaving
        // the caller waiting.
        if (!a)
            throw Failure("bad_argument", "no file given");
        std::string content = text(a->content), path = text(a->path);
        submit(
            writer(), port_, [content, path] { return saveStoredFile(content, path); }, Urgency::User);
    });
}

UTILS_API void wire_wait_changes(int64_t port_, wire_uint_8_list *data_dir, wire_StringList *folders,
                                 int64_t since) {
    ListArg a(data_dir);
    StringListArg b(folders);
    guarded(port_, [&] {
        std::string dir = text(a.get());
        std::vector<std::string> watched;
        if (b && b->ptr)
            for (int32_t i = 0; i < b->len; ++i)
                if (std::string f = text(b->ptr[i]); !f.empty()) // the paths it reports are stored ones
                    watched.push_back(normalPath(f));
        // On the pool: opening the store and putting the watches in place
        // take a while; then the port waits with the change count, in no queue.
        auto once = std::make_shared<OncePort>(port_);
        // Does not go through submit, which would reply as soon as the work returned. Here a
        // successful step only registers the port with the change count and ends, freeing the pool
        // thread.
        readers().push(Task{[once, dir, watched, since] {
                                // Records whether this step has claimed the port, which the
                                // handler below needs to know.
                                bool taken = false;
                                try {
                                    auto store = Store::open(dir);
                                    // An empty list does not call setFolders, so it leaves the
                                    // folders already watched as they are.
                                    if (!watched.empty())
                                        store->watch().setFolders(watched);
                                    // The port is claimed before it is handed to wait(), so a
                                    // later cancel() from the queue cannot answer it a second
                                    // time. If the cancel came first, the port is never
                                    // registered.
                                    if ((taken = once->take()))
                                        store->changes().wait(once->port(), since);
                                } catch (...) {
                                    // If wait() threw, the port is already claimed and take()
                                    // would return false, so taken lets the error out. If
                                    // something failed earlier, take() still decides against a
                                    // cancel.
                                    if (taken || once->take())
                                        replyFailure(once->port(), std::current_exception());
                                }
                                return false;
                            },
                            [once] { once->cancel(); }, [once] { once->cancel(); }});
    });
}

UTILS_API void wire_status(int64_t port_, wire_uint_8_list *data_dir) {
    ListArg a(data_dir);
    guarded(port_, [&] {
        std::string dir = text(a.get());
        // Goes through submitOn, so a damaged index met while reading the status is reported to
        // the store as well.
        submitOn(readers(), port_, dir, [dir] { return status(dir); });
    });
}

} // extern "C"
