/*
 * Finds the process that holds the peer's socket and compares the user in its token with this
 * process's own. tcpPeerOwner reads the TCP table, picks one row, passes that row's process to
 * tokenUser and lets EqualSid decide between the two results. A step that fails ends in unknown(),
 * so OtherUser means that both users were read and differ. Nothing is kept between calls.
 */
#include "peerowner.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
// clang-format on

#include <memory>
#include <vector>

namespace {

PeerOwner unknown(std::string *why, const char *text)
{
    if (why)
        *why = text;
    return PeerOwner::Unknown;
}

// A handle closed on leaving.
struct HandleCloser {
    void operator()(HANDLE handle) const
    {
        if (handle)
            ::CloseHandle(handle);
    }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// The user of a process's token; empty when it cannot be read.
std::vector<unsigned char> tokenUser(HANDLE process)
{
    HANDLE rawToken = nullptr;
    if (!::OpenProcessToken(process, TOKEN_QUERY, &rawToken))
        return {};
    const Handle token(rawToken);
    // With no buffer this call only reports the size needed; a size still 0 means the token gave
    // nothing.
    DWORD size = 0;
    ::GetTokenInformation(rawToken, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (size == 0 || !::GetTokenInformation(rawToken, TokenUser, buffer.data(), size, &size))
        return {};
    return buffer;
}

// The SID lies inside `user`, so the buffer must be non-empty and outlive the pointer.
PSID sidOf(std::vector<unsigned char> &user)
{
    return reinterpret_cast<TOKEN_USER *>(user.data())->User.Sid;
}

// The table's ports are in network order in the low 16 bits.
bool samePort(DWORD tablePort, std::uint16_t port)
{
    // Port 80 (0x0050) stands in the table as 0x5000; the cast drops the upper 16 bits before
    // comparing.
    return static_cast<std::uint16_t>(tablePort) == htons(port);
}

}

PeerOwner tcpPeerOwner(const TcpEnds &ends, std::string *why)
{
    ULONG size = 0;
    std::vector<unsigned char> table;
    DWORD status = ERROR_INSUFFICIENT_BUFFER;
    // The table may grow between asking its size and reading it.
    for (int attempt = 0; attempt < 4 && status == ERROR_INSUFFICIENT_BUFFER; ++attempt) {
        // Size 0 on the first pass passes a null table and only learns the size, which leaves
        // three passes for reading.
        table.resize(size);
        status = ::GetExtendedTcpTable(table.empty() ? nullptr : table.data(), &size, FALSE, AF_INET,
                                       TCP_TABLE_OWNER_PID_CONNECTIONS, 0);
    }
    if (status != NO_ERROR)
        return unknown(why, "the TCP table could not be read");

    const auto *rows = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID *>(table.data());
    DWORD owner = 0;
    bool found = false;
    for (DWORD i = 0; i < rows->dwNumEntries && !found; ++i) {
        const MIB_TCPROW_OWNER_PID &row = rows->table[i];
        // The row wanted is the peer's, so the ends are swapped: with localPort 5000 and peerPort
        // 61000 it has local port 61000 and remote port 5000.
        if (row.dwLocalAddr == htonl(ends.peerAddress) && samePort(row.dwLocalPort, ends.peerPort)
            && row.dwRemoteAddr == htonl(ends.localAddress) && samePort(row.dwRemotePort, ends.localPort)) {
            owner = row.dwOwningPid;
            found = true;
        }
    }
    if (!found)
        return unknown(why, "no such socket in the TCP table");
    // A socket its process has closed is listed under no process.
    if (owner == 0)
        return unknown(why, "the peer's socket is closed (no process holds it)");

    const Handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, owner));
    if (!process)
        return unknown(why, "the peer's process could not be opened");
    std::vector<unsigned char> peerUser = tokenUser(process.get());
    std::vector<unsigned char> ownUser = tokenUser(::GetCurrentProcess());
    if (peerUser.empty() || ownUser.empty())
        return unknown(why, "a process token could not be read");
    return ::EqualSid(sidOf(peerUser), sidOf(ownUser)) ? PeerOwner::SameUser : PeerOwner::OtherUser;
}
