/*
 * Implements the calls of the index client as coroutines and keeps the client to one instance at a
 * time. Each call looks up its entry point, sends the arguments together with the decoder for the
 * reply, and suspends until the port has its result. Errors in the reply surface as exceptions
 * from the co_await.
 */
#include "utilsimpl.h"

#include "decode.h"

#include <atomic>

namespace {
// Is 1 while a client exists, and rises above that only for the moment in which another one is
// being refused.
std::atomic<int> liveClients{0};

// Claims the one client slot for the lifetime of the object being built.
std::unique_ptr<QLibrary> claimClient(std::unique_ptr<QLibrary> library)
{
    // fetch_add returns the earlier count, so claiming is a single atomic step: the first client
    // sees 0 and keeps the slot, a second sees 1, takes its increment back and throws.
    if (liveClients.fetch_add(1) != 0) {
        liveClients.fetch_sub(1);
        throw BridgeError(BridgeError::clientExists, QStringLiteral("an index client exists already"));
    }
    return library;
}
}

// The function-level try also covers the construction of m_platform, which happens after the slot
// is claimed. The destructor does not run for an object whose constructor threw, so the slot has
// to be given back here.
UtilsImpl::UtilsImpl(std::unique_ptr<QLibrary> library)
try : m_platform(claimClient(std::move(library))) {
} catch (const BridgeError &error) {
    // A refused client has already undone its own increment in claimClient. Subtracting again
    // would take the count from 1 to 0 while the first client still lives, and let another in
    // beside it.
    if (error.code() != BridgeError::clientExists)
        liveClients.fetch_sub(1);
    throw;
}

UtilsImpl::~UtilsImpl()
{
    // Pairs with the claim made in the constructor; it runs only for clients that were built
    // completely.
    liveClients.fetch_sub(1);
}


QCoro::Task<QStringList> UtilsImpl::listOfFolders()
{
    // The lookup stands before send in each of these calls, so if it throws, no argument has been
    // built and nothing has been sent.
    auto fn = entry(&UtilsWire::wire_list_of_folders);
    auto port = send(decode::texts, fn);
    // The port is a local of the coroutine, so it stays alive across the suspension.
    co_return co_await std::move(port);
}

// Parameters are taken by value here and in the calls below, so the coroutine owns them and a
// caller's temporary may go away while it is suspended.
QCoro::Task<QList<IXD>> UtilsImpl::listOfGroups(QString folder)
{
    auto fn = entry(&UtilsWire::wire_list_of_groups);
    auto port = send(decode::ixdList, fn, m_platform.text(folder));
    co_return co_await std::move(port);
}

QCoro::Task<QList<IXD>> UtilsImpl::getindexbyquery(QString dataDir, QString query)
{
    auto fn = entry(&UtilsWire::wire_getindexbyquery);
    auto port = send(decode::ixdList, fn, m_platform.text(dataDir), m_platform.text(query));
    co_return co_await std::move(port);
}

QCoro::Task<GroupedList> UtilsImpl::getGroupListIndexes(QString dataDir, QString filter, QString order, By by, int year)
{
    auto fn = entry(&UtilsWire::wire_get_group_list_indexes);
    // The grouping mode travels as its number, so By::Date is sent as 1; the values of By must
    // stay equal to the library's codes.
    auto port = send(decode::groupedList, fn, m_platform.text(dataDir), m_platform.text(filter),
                     m_platform.text(order), int32_t(by), int32_t(year));
    co_return co_await std::move(port);
}

QCoro::Task<IXD> UtilsImpl::marknget(QString dataDir, QString path)
{
    auto fn = entry(&UtilsWire::wire_marknget);
    // Expects exactly one item record; a null or an empty array in the reply fails as malformed.
    auto port = send(decode::ixd, fn, m_platform.text(dataDir), m_platform.text(path));
    co_return co_await std::move(port);
}

QCoro::Task<qint64> UtilsImpl::indexfolder(QString dataDir, QString folder)
{
    auto fn = entry(&UtilsWire::wire_indexfolder);
    auto port = send(decode::integer, fn, m_platform.text(dataDir), m_platform.text(folder));
    co_return co_await std::move(port);
}

QCoro::Task<qint64> UtilsImpl::indexfromlist(QString dataDir, QString folder, QStringList paths)
{
    auto fn = entry(&UtilsWire::wire_indexfromlist);
    auto port = send(decode::integer, fn, m_platform.text(dataDir), m_platform.text(folder),
                     m_platform.textList(paths));
    co_return co_await std::move(port);
}

QCoro::Task<QString> UtilsImpl::getinfo(QString dataDir, int id)
{
    auto fn = entry(&UtilsWire::wire_getinfo);
    // The id is sent as 32 bits, although IXD::id holds 64, so callers must pass an id that fits
    // an int.
    auto port = send(decode::text, fn, m_platform.text(dataDir), int32_t(id));
    co_return co_await std::move(port);
}

QCoro::Task<void> UtilsImpl::setinfo(QString dataDir, int id, QString info)
{
    auto fn = entry(&UtilsWire::wire_setinfo);
    auto port = send(decode::nothing, fn, m_platform.text(dataDir), int32_t(id), m_platform.text(info));
    // Awaited although there is no value to return, because an error reply reaches the caller only
    // this way.
    co_await std::move(port);
}

QCoro::Task<qint64> UtilsImpl::getresume(QString dataDir, QString path)
{
    auto fn = entry(&UtilsWire::wire_getresume);
    auto port = send(decode::integer, fn, m_platform.text(dataDir), m_platform.text(path));
    co_return co_await std::move(port);
}

QCoro::Task<QList<ResumePlace>> UtilsImpl::resumeplaces(QString dataDir)
{
    auto fn = entry(&UtilsWire::wire_resumeplaces);
    // An empty array is a valid reply and gives an empty list.
    auto port = send(decode::resumePlaces, fn, m_platform.text(dataDir));
    co_return co_await std::move(port);
}

QCoro::Task<void> UtilsImpl::setresume(QString dataDir, int id, qint64 position, qint64 length)
{
    auto fn = entry(&UtilsWire::wire_setresume);
    // Position and length go as 64-bit values, matching the fields of ResumePlace; only the id is
    // narrowed.
    auto port = send(decode::nothing, fn, m_platform.text(dataDir), int32_t(id), int64_t(position), int64_t(length));
    co_await std::move(port);
}

QCoro::Task<QByteArray> UtilsImpl::tagimage(QString path)
{
    auto fn = entry(&UtilsWire::wire_tagimage);
    // The last argument is fixed at zero, so callers have no say in it. A reply of zero bytes is
    // returned as an empty array, not raised as an error.
    auto port = send(decode::bytes, fn, m_platform.text(path), int32_t(0));
    co_return co_await std::move(port);
}

QCoro::Task<QByteArray> UtilsImpl::frameimageascache(QString dataDir, QString path)
{
    auto fn = entry(&UtilsWire::wire_frameimageascache);
    auto port = send(decode::bytes, fn, m_platform.text(dataDir), m_platform.text(path), int32_t(0));
    co_return co_await std::move(port);
}

QCoro::Task<StringFile> UtilsImpl::getFile(QString dataDir, QString name)
{
    auto fn = entry(&UtilsWire::wire_get_file);
    auto port = send(decode::stringFile, fn, m_platform.text(dataDir), m_platform.text(name));
    co_return co_await std::move(port);
}

QCoro::Task<QString> UtilsImpl::saveFile(StringFile file)
{
    auto fn = entry(&UtilsWire::wire_save_file);
    // The content and its path travel together as one argument, so unlike getFile this call takes
    // no data folder.
    auto port = send(decode::text, fn, m_platform.stringFile(file));
    co_return co_await std::move(port);
}

QCoro::Task<astatus> UtilsImpl::status(QString dataDir)
{
    auto fn = entry(&UtilsWire::wire_status);
    auto port = send(decode::status, fn, m_platform.text(dataDir));
    co_return co_await std::move(port);
}

QCoro::Task<qint64> UtilsImpl::waitChanges(QString dataDir, QStringList folders, qint64 since)
{
    auto fn = entry(&UtilsWire::wire_wait_changes);
    // Replies are matched to calls by port id, not by order, so other calls can be answered while
    // this one is still waiting.
    auto port = send(decode::integer, fn, m_platform.text(dataDir), m_platform.textList(folders), int64_t(since));
    co_return co_await std::move(port);
}
