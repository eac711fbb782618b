// The client of the index library: one asynchronous operation per entry
// point. Each call encodes its arguments, opens a single-use reply port,
// calls the entry point (which returns at once) and completes when the one
// reply arrives on the UI thread: decoded on success (on the library's
// thread, see replyports.h), as BridgeError on an error reply or a malformed
// one. Calls may overlap; replies may come in any order and are matched by
// port alone.
//
// Only one client may exist at a time; a second is refused.
#pragma once

#include "bridgeerror.h"
#include "records.h"
#include "replyports.h"
#include "utilsplatform.h"

#include <QCoro/QCoroTask>

class UtilsImpl
{
public:
    // Opens the library; throws BridgeError when it cannot be loaded, when
    // it lacks the reply channel, or when another client exists.
    explicit UtilsImpl(std::unique_ptr<QLibrary> library);
    ~UtilsImpl();
    UtilsImpl(const UtilsImpl &) = delete;
    UtilsImpl &operator=(const UtilsImpl &) = delete;

    QCoro::Task<QStringList> listOfFolders();
    QCoro::Task<QList<IXD>> listOfGroups(QString folder);
    QCoro::Task<QList<IXD>> getindexbyquery(QString dataDir, QString query);
    QCoro::Task<GroupedList> getGroupListIndexes(QString dataDir, QString filter, QString order, By by, int year);
    QCoro::Task<IXD> marknget(QString dataDir, QString path);
    QCoro::Task<qint64> indexfolder(QString dataDir, QString folder);
    QCoro::Task<qint64> indexfromlist(QString dataDir, QString folder, QStringList paths);
    QCoro::Task<QString> getinfo(QString dataDir, int id);
    QCoro::Task<void> setinfo(QString dataDir, int id, QString info);
    // Where a video was stopped (utils.h: wire_getresume, wire_resumeplaces,
    // wire_setresume); milliseconds.
    QCoro::Task<qint64> getresume(QString dataDir, QString path);
    QCoro::Task<QList<ResumePlace>> resumeplaces(QString dataDir);
    QCoro::Task<void> setresume(QString dataDir, int id, qint64 position, qint64 length);
    QCoro::Task<QByteArray> tagimage(QString path);
    QCoro::Task<QByteArray> frameimageascache(QString dataDir, QString path);
    QCoro::Task<StringFile> getFile(QString dataDir, QString name);
    QCoro::Task<QString> saveFile(StringFile file);
    QCoro::Task<astatus> status(QString dataDir);
    // The index's change count once it passes `since`; from then on the
    // given folders are watched (an empty list keeps the folders watched).
    QCoro::Task<qint64> waitChanges(QString dataDir, QStringList folders, qint64 since);

    // The table of this client's pending calls (tests count the calls).
    const ReplyPorts &ports() const { return m_ports; }

private:
    // Opens a port whose reply `decode` reads, then calls the entry point.
    template<typename T, typename Entry, typename... Args>
    ReplyPort<T> send(T (*decode)(const utils_value &), Entry entry, Args... args)
    {
        ReplyPort<T> port = m_ports.open(decode);
        entry(port.id(), args...);
        return port;
    }

    template<typename Fn>
    Fn entry(WireSlot<Fn> UtilsWire::*slot) { return m_platform.wire()(m_platform.wire().*slot); }

    // The library first (loading it claims the one client slot), then the
    // table its replies are delivered to; the table goes first.
    UtilsPlatform m_platform;
    ReplyPorts m_ports;
};
