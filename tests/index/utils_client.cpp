/*
 * Calls a shared library's C entry points at run time and turns its asynchronous replies into
 * Reply values. A call takes a fresh port number, passes it to the entry point with its arguments,
 * and waits until the library posts a reply for that port. The posting callback copies the reply
 * into one table that all clients of the process share, and the waiting side takes it out by port.
 * The constructor must load the library and register the callback before calls can be answered.
 */
#include "utils_client.h"

#include <QtGlobal>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

namespace {

// Copies deeply, so the result keeps no pointer into the library's memory. Arrays recurse: a list
// of rows becomes a QVariantList of QVariantLists, the shape ixd::field and ixd::column read.
QVariant copyValue(const utils_value &v) {
    switch (v.kind) {
    case UTILS_NULL:
        return {};
    case UTILS_BOOL:
        return QVariant(v.as.boolean);
    case UTILS_INT64:
        return QVariant(static_cast<qint64>(v.as.int64));
    case UTILS_DOUBLE:
        return QVariant(v.as.real);
    case UTILS_TEXT:
        // The length is passed explicitly, so the text needs no terminator and a zero byte inside
        // it does not cut it short.
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(v.as.bytes.data),
                                          static_cast<qsizetype>(v.as.bytes.len)));
    case UTILS_BYTES:
        return QVariant(QByteArray(reinterpret_cast<const char *>(v.as.bytes.data),
                                   static_cast<qsizetype>(v.as.bytes.len)));
    case UTILS_ARRAY: {
        QVariantList list;
        for (int64_t i = 0; i < v.as.array.len; ++i)
            list.append(copyValue(v.as.array.items[i]));
        return list;
    }
    default:
        // An unknown kind becomes visible text instead of a null, so that a comparison with an
        // expected value shows it.
        return QVariant(QStringLiteral("<bad kind %1>").arg(v.kind));
    }
}

// Replies of every client of this process, by port.
struct Pending {
    std::mutex mutex;
    std::condition_variable arrived;
    std::map<int64_t, Reply> replies;
    // Entries stay after wait has taken the reply, so a second answer is noticed even when the
    // first was already consumed.
    std::map<int64_t, int> counts; // replies seen per port (must stay 1)
    // Atomic because send takes a number without holding the mutex. Numbers are not reused, so a
    // late reply cannot be taken for that of a newer call.
    std::atomic<int64_t> nextPort{1000};
};

// Built on first use and shared by the whole process, since the registered callback is a plain
// function with no client to refer to.
Pending &pending() {
    static Pending p;
    return p;
}

bool postReply(int64_t port, const utils_reply *reply) {
    Reply r;
    r.ok = reply->is_error == 0;
    if (r.ok) {
        r.value = copyValue(reply->value);
    } else {
        r.code = QString::fromUtf8(reply->code ? reply->code : "");
        r.message = QString::fromUtf8(reply->message ? reply->message : "");
        r.details = copyValue(reply->details);
    }
    auto &p = pending();
    {
        std::lock_guard lock(p.mutex);
        // The first answer raises the count to 1 and is stored as it came. A second raises it to 2
        // and is stored as a "duplicate" error, replacing the first if nobody has waited for it
        // yet.
        if (++p.counts[port] > 1) {
            r.ok = false;
            r.code = QStringLiteral("duplicate");
            r.message = QStringLiteral("port answered more than once");
        }
        p.replies[port] = std::move(r);
    }
    // Wakes every waiter, because several may wait for different ports on this one condition; each
    // checks its own port and sleeps on if it is not there.
    p.arrived.notify_all();
    return true;
}

} // namespace

// With VORLANE_BUILD_DIR set to /tmp/b this gives /tmp/b/data/libutils.so.
QString UtilsClient::defaultLibraryPath() {
    QByteArray build = qgetenv("VORLANE_BUILD_DIR");
    return QString::fromLocal8Bit(build) + QStringLiteral("/data/libutils.so");
}

UtilsClient::UtilsClient(const QString &libraryPath) {
    // RTLD_NOW resolves the library's functions here, so a missing one fails the load with a
    // message instead of ending a later call.
    handle_ = dlopen(libraryPath.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        error_ = QString::fromLocal8Bit(dlerror());
        return;
    }
    auto store = fn<void (*)(utils_post_fn)>("store_dart_post_cobject");
    if (store)
        store(&postReply);
}

UtilsClient::~UtilsClient() { unload(); }

// Returns dlclose's result, or 0 when nothing is loaded. Clearing the handle lets the destructor
// run after an explicit unload without closing twice.
int UtilsClient::unload() {
    if (!handle_)
        return 0;
    int rc = dlclose(handle_);
    handle_ = nullptr;
    return rc;
}

void *UtilsClient::symbol(const char *name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

// Returns without waiting. The reply may arrive even before this returns; it is kept under the
// port until wait asks for it.
int64_t UtilsClient::send(const std::function<void(int64_t)> &invoke) {
    int64_t port = pending().nextPort++;
    invoke(port);
    return port;
}

// Takes the reply out of the table, so a second wait on the same port times out. The table is
// checked before any sleeping, so a timeout of 0 simply asks whether the reply is there.
Reply UtilsClient::wait(int64_t port, int timeoutMs) {
    auto &p = pending();
    std::unique_lock lock(p.mutex);
    bool got = p.arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [&] { return p.replies.count(port) > 0; });
    if (!got) {
        Reply r;
        r.code = QStringLiteral("timeout");
        r.message = QStringLiteral("no reply on port %1").arg(port);
        return r;
    }
    Reply r = p.replies[port];
    p.replies.erase(port);
    return r;
}

// Checks the handle before running invoke. The wrappers below look up their function first, which
// yields null without a library, and rely on this check to keep it from being called. A timeout
// ends only the wait: the library is not told, and a late reply stays in the table.
Reply UtilsClient::call(const std::function<void(int64_t)> &invoke, int timeoutMs) {
    if (!handle_) {
        Reply r;
        r.code = QStringLiteral("not_loaded");
        r.message = error_;
        return r;
    }
    return wait(send(invoke), timeoutMs);
}

// The library's own allocator makes the list, and this client does not free it after passing it
// on. Needs a loaded library.
wire_uint_8_list *UtilsClient::bytes(const QByteArray &b) const {
    auto alloc = fn<wire_uint_8_list *(*)(int32_t)>("new_uint_8_list_0");
    wire_uint_8_list *list = alloc(static_cast<int32_t>(b.size()));
    if (b.size() > 0)
        memcpy(list->ptr, b.constData(), static_cast<size_t>(b.size()));
    return list;
}

// The list's length counts UTF-8 bytes, not characters: "é" takes 2.
wire_uint_8_list *UtilsClient::text(const QString &s) const { return bytes(s.toUtf8()); }

wire_StringList *UtilsClient::texts(const QStringList &list) const {
    auto alloc = fn<wire_StringList *(*)(int32_t)>("new_StringList_0");
    wire_StringList *out = alloc(static_cast<int32_t>(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i)
        out->ptr[i] = text(list[i]);
    return out;
}

Reply UtilsClient::listOfFolders() {
    auto f = fn<void (*)(int64_t)>("wire_list_of_folders");
    return call([&](int64_t port) { f(port); });
}

Reply UtilsClient::listOfGroups(const QString &folder) {
    auto f = fn<void (*)(int64_t, wire_uint_8_list *)>("wire_list_of_groups");
    // Arguments are built inside the lambda, here and in the other wrappers, so nothing is
    // allocated when call returns early for want of a library.
    return call([&](int64_t port) { f(port, text(folder)); });
}

Reply UtilsClient::getIndexByQuery(const QString &dataDir, const QString &clause) {
    auto f = fn<void (*)(int64_t, wire_uint_8_list *, wire_uint_8_list *)>("wire_getindexbyquery");
    return call([&](int64_t port) { f(port, text(dataDir), text(clause)); });
}

Reply UtilsClient::groupList(const QString &dataDir, const QString &filter, const QString &order, int by,
                             int year) {
    auto f = fn<void (*)(int64_t, wire_uint_8_list *, wire_uint_8_list *, wire_uint_8_list *, int32_t, int32_t)>(
        "wire_get_group_list_indexes");
    return call([&](int64_t port) { f(port, text(dataDir), text(filter), text(order), by, year); });
}

Reply UtilsClient::markAndGet(const QString &dataDir, const QString &path, int timeoutMs) {
    auto f = fn<void (*)(int64_t, wire_uint_8_list *, wire_uint_8_list *)>("wire_marknget");
    return call([&](int64_t port) { f(port, text(dataDir), text(path)); }, timeoutMs);
}

Reply UtilsClient::indexFolder(const QString &dataDir, const QString &folder, int timeoutMs) {
    auto f = fn<void (*)(int64_t, wire_uint_8_list *, wire_uint_8_list *)>("wire_indexfolder");
    return call([&](int64_t port) { f(port, text(dataDir), text(folder)); }, timeoutMs);
}

Reply UtilsClient::indexFromList(const QString &dataDir, const QString &folder, const QStringList &paths,
                                 int timeoutMs) {
    auto f = fn<void (*)(int64_t, wire_uint_8_list *, wire_uint_8_list *, wire_StringList *)>(
        "wire_indexfromlist");
    return call([&](int64_t port) { f(port, text(dataDir), text(folder), texts(paths)); }, timeoutMs);
}

Reply UtilsClient::getInfo(const QString &dataDir, int id) {
    auto f = fn<void (*)(int64_t, wire_uint_8_list *, int32_t)>("wire_getinfo");
    return call([&](int64_t port) { f(port, text(dataDir), id); });
}

Reply UtilsClient::setInfo(const QString &dataDir, int id, const QString &info) {
    auto f = fn<void (*)(int64_t, wire_uint_8_list *, int32_t, wire_uint_8_list *)>("wire_setinfo");
    return call([&](int64_t port) { f(port, text(dataDir), id, text(info)); });
}

Reply UtilsClient::getResume(const QString &dataDir, const QString &path) {
    auto f = fn<void (*)(int64_t, wire_uint_8_list *, wire_uint_8_list *)>("wire_getresume");
    return call([&](int64_t port) { f(port, text(dataDir), text(path)); });
}

Reply UtilsClient::resumePlaces(const QString &dataDir) {
    auto f = fn<void (*)(int64_t, wire_uint_8_list *)>("wire_resumeplaces");
    return call([&](int64_t port) { f(port, text(dataDir)); });
}

Reply UtilsClient::setResume(const QString &dataDir, int id, qint64 position, qint64 length) {
    auto f = fn<void (*)(int64_t, wire_uint_8_list *, int32_t, int64_t, int64_t)>("wire_setresume");
    return call([&](int64_t port) { f(port, text(dataDir), id, position, length); });
}

Reply UtilsClient::tagImage(const QString &path, int timeoutMs) {
    auto f = fn<void (*)(int64_t, wire_uint_8_list *, int32_t)>("wire_tagimage");
    return call([&](int64_t port) { f(port, text(path), 0); }, timeoutMs);
}

Reply UtilsClient::frameImage(const QString &dataDir, const QString &path, int timeoutMs) {
    auto f = fn<void (*)(int64_t, wire_uint_8_list *, wire_uint_8_list *, int32_t)>("wire_frameimageascache");
    return call([&](int64_t port) { f(port, text(dataDir), text(path), 0); }, timeoutMs);
}

Reply UtilsClient::getFile(const QString &dataDir, const QString &name) {
    auto f = fn<void (*)(int64_t, wire_uint_8_list *, wire_uint_8_list *)>("wire_get_file");
    return call([&](int64_t port) { f(port, text(dataDir), text(name)); });
}

Reply UtilsClient::saveFile(const QString &content, const QString &path) {
    auto alloc = fn<wire_StringFile *(*)()>("new_box_autoadd_string_file_0");
    auto f = fn<void (*)(int64_t, wire_StringFile *)>("wire_save_file");
    return call([&](int64_t port) {
        wire_StringFile *box = alloc();
        box->content = text(content);
        box->path = text(path);
        f(port, box);
    });
}

Reply UtilsClient::status(const QString &dataDir, int timeoutMs) {
    auto f = fn<void (*)(int64_t, wire_uint_8_list *)>("wire_status");
    return call([&](int64_t port) { f(port, text(dataDir)); }, timeoutMs);
}

// Goes straight to send, without call's check, so the library must be loaded. The caller passes
// the returned port to wait.
int64_t UtilsClient::sendWaitChanges(const QString &dataDir, const QStringList &folders, qint64 since) {
    auto f = fn<void (*)(int64_t, wire_uint_8_list *, wire_StringList *, int64_t)>("wire_wait_changes");
    return send([&](int64_t port) { f(port, text(dataDir), texts(folders), since); });
}

// A since below the current count is answered at once, so -1 reads the count even when it is 0.
// One level with the count blocks until the count moves or timeoutMs runs out.
Reply UtilsClient::waitChanges(const QString &dataDir, const QStringList &folders, qint64 since, int timeoutMs) {
    auto f = fn<void (*)(int64_t, wire_uint_8_list *, wire_StringList *, int64_t)>("wire_wait_changes");
    return call([&](int64_t port) { f(port, text(dataDir), texts(folders), since); }, timeoutMs);
}

namespace ixd {
// An index past the end, or a record that is not a list, gives an invalid QVariant; index must not
// be negative.
QVariant field(const QVariant &record, int index) {
    QVariantList list = record.toList();
    return index < list.size() ? list[index] : QVariant();
}
// Keeps one entry per row, an empty string where the field is missing, so positions match the
// rows.
QStringList column(const QVariant &list, int index) {
    QStringList out;
    for (const QVariant &r : list.toList())
        out << field(r, index).toString();
    return out;
}
} // namespace ixd
