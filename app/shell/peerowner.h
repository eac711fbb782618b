// Who is at the other end of a loopback TCP connection: the user that owns
// the peer's socket, compared with the user running this process. The
// answer comes from the kernel's table of sockets (Linux: the socket
// diagnostics of netlink; Windows: the TCP table's owning process and its
// token). No Qt here: the platform halves use only the system's own API.
#pragma once

#include <cstdint>
#include <string>

// Both ends of an IPv4 connection as this process sees it, in host order.
struct TcpEnds {
    std::uint32_t localAddress = 0;
    std::uint16_t localPort = 0;
    std::uint32_t peerAddress = 0;
    std::uint16_t peerPort = 0;
};

enum class PeerOwner {
    SameUser,  // the peer's socket belongs to the user running this process
    OtherUser, // it belongs to someone else
    Unknown,   // the table could not be read or holds no such socket
};

// Looks the peer's socket up; on Unknown, `why` (when given) says why.
PeerOwner tcpPeerOwner(const TcpEnds &ends, std::string *why = nullptr);
