// Test-side client of the index library: opens build/data/libutils.so with
// dlopen (as the application does: never linked), resolves the entry points by
// name and turns each asynchronous call into a synchronous one. The post
// function deep-copies every reply into a QVariant tree and wakes the waiting
// test; a call that gets no reply within the timeout fails with code "timeout".
//
// QVariant kinds: null -> QVariant(), bool, qint64, double, text -> QString,
// bytes -> QByteArray, array -> QVariantList.
#pragma once

#include "utils.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

struct Reply {
    bool ok = false;
    QVariant value;
    QString code, message;
    QVariant details;
    QString describe() const { return ok ? QStringLiteral("ok") : code + QStringLiteral(": ") + message; }
};

class UtilsClient {
public:
    // Path of the library in the build tree (VORLANE_BUILD_DIR/data/libutils.so).
    static QString defaultLibraryPath();

    explicit UtilsClient(const QString &libraryPath = defaultLibraryPath());
    ~UtilsClient(); // dlclose
    UtilsClient(const UtilsClient &) = delete;
    UtilsClient &operator=(const UtilsClient &) = delete;

    bool isLoaded() const { return handle_ != nullptr; }
    QString loadError() const { return error_; }
    // Closes the library now; returns dlclose's result (0 on success).
    int unload();

    // Resolves a symbol by name; nullptr when missing.
    void *symbol(const char *name) const;

    // Sends one call: `invoke(port)` must call exactly one wire_ entry point.
    Reply call(const std::function<void(int64_t port)> &invoke, int timeoutMs = 60000);
    // Sends a call and returns its port without waiting; wait() collects it.
    int64_t send(const std::function<void(int64_t port)> &invoke);
    Reply wait(int64_t port, int timeoutMs = 60000);

    // Argument encoders (memory from the library's allocators).
    wire_uint_8_list *text(const QString &s) const;
    wire_uint_8_list *bytes(const QByteArray &b) const;
    wire_StringList *texts(const QStringList &list) const;

    // One wrapper per entry point; those that odd files could hold take a timeout.
    Reply listOfFolders();
    Reply listOfGroups(const QString &folder);
    Reply getIndexByQuery(const QString &dataDir, const QString &clause);
    Reply groupList(const QString &dataDir, const QString &filter, const QString &order, int by, int year);
    Reply markAndGet(const QString &dataDir, const QString &path, int timeoutMs = 60000);
    Reply indexFolder(const QString &dataDir, const QString &folder, int timeoutMs = 60000);
    Reply indexFromList(const QString &dataDir, const QString &folder, const QStringList &paths, int timeoutMs = 60000);
    Reply getInfo(const QString &dataDir, int id);
    Reply setInfo(const QString &dataDir, int id, const QString &info);
    Reply getResume(const QString &dataDir, const QString &path);
    Reply resumePlaces(const QString &dataDir);
    Reply setResume(const QString &dataDir, int id, qint64 position, qint64 length);
    Reply tagImage(const QString &path, int timeoutMs = 60000);
    Reply frameImage(const QString &dataDir, const QString &path, int timeoutMs = 60000);
    Reply getFile(const QString &dataDir, const QString &name);
    Reply saveFile(const QString &content, const QString &path);
    Reply status(const QString &dataDir, int timeoutMs = 60000);
    // wire_wait_changes: the reply may come much later (or at unload), so it
    // is also offered as a send; collect it with wait().
    int64_t sendWaitChanges(const QString &dataDir, const QStringList &folders, qint64 since);
    Reply waitChanges(const QString &dataDir, const QStringList &folders, qint64 since, int timeoutMs = 60000);

private:
    template <typename Fn>
    Fn fn(const char *name) const { return reinterpret_cast<Fn>(symbol(name)); }

    void *handle_ = nullptr;
    QString error_;
};

// IXD helpers (index into the 12-value record).
namespace ixd {
enum { Id = 0, Title = 1, Extra1 = 2, Album = 3, Artist = 4, SideNote = 5, Path = 6, Extra2 = 7,
       ExtraList = 8, Detail = 9, AlbumArtist = 10, Caption = 11 };
QVariant field(const QVariant &record, int index);
QStringList column(const QVariant &list, int index);
} // namespace ixd
