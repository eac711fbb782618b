#include "utilsimpl.h"

#include "decode.h"

#include <atomic>

namespace {
std::atomic<int> liveClients{0};

// Claims the one client slot for the lifetime of the object being built.
std::unique_ptr<QLibrary> claimClient(std::unique_ptr<QLibrary> library)
{
    if (liveClients.fetch_add(1) != 0) {
        liveClients.fetch_sub(1);
        throw BridgeError(BridgeError::clientExists, QStringLiteral("an index client exists already"));
    }
    return library;
}
}

UtilsImpl::UtilsImpl(std::unique_ptr<QLibrary> library)
try : m_platform(claimClient(std::move(library))) {
} catch (const BridgeError &error) {
    if (error.code() != BridgeError::clientExists)
        liveClients.fetch_sub(1);
    throw;
}

UtilsImpl::~UtilsImpl()
{
    liveClients.fetch_sub(1);
}


QCoro::Task<QStringList> UtilsImpl::listOfFolders()
{
    auto fn = entry(&UtilsWire::wire_list_of_folders);
    co_return decoded(decode::texts, co_await send(fn));
}

QCoro::Task<QList<IXD>> UtilsImpl::listOfGroups(QString folder)
{
    auto fn = entry(&UtilsWire::wire_list_of_groups);
    co_return decoded(decode::ixdList, co_await send(fn, m_platform.text(folder)));
}

QCoro::Task<QList<IXD>> UtilsImpl::getindexbyquery(QString dataDir, QString query)
{
    auto fn = entry(&UtilsWire::wire_getindexbyquery);
    co_return decoded(decode::ixdList, co_await send(fn, m_platform.text(dataDir), m_platform.text(query)));
}

QCoro::Task<GroupedList> UtilsImpl::getGroupListIndexes(QString dataDir, QString filter, QString order, By by, int year)
{
    auto fn = entry(&UtilsWire::wire_get_group_list_indexes);
    co_return decoded(decode::groupedList, co_await send(fn, m_platform.text(dataDir), m_platform.text(filter),
                                                        m_platform.text(order), int32_t(by), int32_t(year)));
}

QCoro::Task<IXD> UtilsImpl::marknget(QString dataDir, QString path)
{
    auto fn = entry(&UtilsWire::wire_marknget);
    co_return decoded(decode::ixd, co_await send(fn, m_platform.text(dataDir), m_platform.text(path)));
}

QCoro::Task<qint64> UtilsImpl::indexfolder(QString dataDir, QString folder)
{
    auto fn = entry(&UtilsWire::wire_indexfolder);
    co_return decoded(decode::integer, co_await send(fn, m_platform.text(dataDir), m_platform.text(folder)));
}

QCoro::Task<qint64> UtilsImpl::indexfromlist(QString dataDir, QString folder, QStringList paths)
{
    auto fn = entry(&UtilsWire::wire_indexfromlist);
    co_return decoded(decode::integer, 
        co_await send(fn, m_platform.text(dataDir), m_platform.text(folder), m_platform.textList(paths)));
}

QCoro::Task<QString> UtilsImpl::getinfo(QString dataDir, int id)
{
    auto fn = entry(&UtilsWire::wire_getinfo);
    co_return decoded(decode::text, co_await send(fn, m_platform.text(dataDir), int32_t(id)));
}

QCoro::Task<void> UtilsImpl::setinfo(QString dataDir, int id, QString info)
{
    auto fn = entry(&UtilsWire::wire_setinfo);
    decoded(decode::nothing, co_await send(fn, m_platform.text(dataDir), int32_t(id), m_platform.text(info)));
}

QCoro::Task<QByteArray> UtilsImpl::tagimage(QString path)
{
    auto fn = entry(&UtilsWire::wire_tagimage);
    co_return decoded(decode::bytes, co_await send(fn, m_platform.text(path), int32_t(0)));
}

QCoro::Task<QByteArray> UtilsImpl::frameimageascache(QString dataDir, QString path)
{
    auto fn = entry(&UtilsWire::wire_frameimageascache);
    co_return decoded(decode::bytes, co_await send(fn, m_platform.text(dataDir), m_platform.text(path), int32_t(0)));
}

QCoro::Task<StringFile> UtilsImpl::getFile(QString dataDir, QString name)
{
    auto fn = entry(&UtilsWire::wire_get_file);
    co_return decoded(decode::stringFile, co_await send(fn, m_platform.text(dataDir), m_platform.text(name)));
}

QCoro::Task<QString> UtilsImpl::saveFile(StringFile file)
{
    auto fn = entry(&UtilsWire::wire_save_file);
    co_return decoded(decode::text, co_await send(fn, m_platform.stringFile(file)));
}

QCoro::Task<astatus> UtilsImpl::status(QString dataDir)
{
    auto fn = entry(&UtilsWire::wire_status);
    co_return decoded(decode::status, co_await send(fn, m_platform.text(dataDir)));
}

QCoro::Task<qint64> UtilsImpl::waitChanges(QString dataDir, QStringList folders, qint64 since)
{
    auto fn = entry(&UtilsWire::wire_wait_changes);
    co_return decoded(decode::integer,
                      co_await send(fn, m_platform.text(dataDir), m_platform.textList(folders), int64_t(since)));
}
