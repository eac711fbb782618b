// The handoff's peer-owner check on Windows (app/shell/peerowner_win32.cpp):
// a loopback connection made by this process is found in the TCP table and
// owned by this user; ends no socket has are unknown. Wine's table names no
// owning process (0 for every socket), so there the connection is found but
// its owner stays unknown, which the receiver takes as a stranger.
#include "check.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
// clang-format on

#include "peerowner.h"
#include "underwine.h"

namespace {

sockaddr_in loopback(std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

sockaddr_in nameOf(SOCKET socket, bool peer)
{
    sockaddr_in address{};
    int size = sizeof address;
    auto *raw = reinterpret_cast<sockaddr *>(&address);
    CHECK_EQ(peer ? ::getpeername(socket, raw, &size) : ::getsockname(socket, raw, &size), 0);
    return address;
}

} // namespace

int main()
{
    WSADATA data;
    CHECK_EQ(::WSAStartup(MAKEWORD(2, 2), &data), 0);
    const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in any = loopback(0);
    CHECK_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&any), sizeof any), 0);
    CHECK_EQ(::listen(listener, 1), 0);
    sockaddr_in listening = nameOf(listener, false);

    const SOCKET client = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    CHECK_EQ(::connect(client, reinterpret_cast<sockaddr *>(&listening), sizeof listening), 0);
    const SOCKET accepted = ::accept(listener, nullptr, nullptr);
    CHECK(accepted != INVALID_SOCKET);

    // Both ends as the receiver sees them.
    const sockaddr_in local = nameOf(accepted, false);
    const sockaddr_in peer = nameOf(accepted, true);
    TcpEnds ends;
    ends.localAddress = ntohl(local.sin_addr.s_addr);
    ends.localPort = ntohs(local.sin_port);
    ends.peerAddress = ntohl(peer.sin_addr.s_addr);
    ends.peerPort = ntohs(peer.sin_port);
    std::string why;
    if (underWine()) {
        std::puts("under Wine: the TCP table names no owning process, the owner is not checked");
        CHECK_EQ(tcpPeerOwner(ends, &why), PeerOwner::Unknown);
        // Its owning process 0 reads as a socket no process holds.
        CHECK_EQ(why, std::string("the peer's socket is closed (no process holds it)"));
    } else {
        CHECK_EQ(tcpPeerOwner(ends, &why), PeerOwner::SameUser);
    }

    // A port nobody uses: no such socket, so nobody is trusted.
    TcpEnds nobody = ends;
    nobody.peerPort = static_cast<std::uint16_t>(ends.peerPort + 1);
    CHECK_EQ(tcpPeerOwner(nobody, &why), PeerOwner::Unknown);
    CHECK_EQ(why, std::string("no such socket in the TCP table"));

    ::closesocket(accepted);
    ::closesocket(client);
    ::closesocket(listener);
    ::WSACleanup();
    return check::result();
}
