#include "peerowner.h"

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace {

// A connection request answered but not yet accepted (the kernel's
// TCP_NEW_SYN_RECV, which <netinet/tcp.h> does not name).
constexpr int kNewSynReceived = 12;

// A netlink socket for the kernel's socket diagnostics, closed on leaving.
class DiagSocket
{
public:
    DiagSocket() : m_fd(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG)) {}
    ~DiagSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    DiagSocket(const DiagSocket &) = delete;
    DiagSocket &operator=(const DiagSocket &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

PeerOwner unknown(std::string *why, const std::string &text)
{
    if (why)
        *why = text;
    return PeerOwner::Unknown;
}

std::string systemError(const char *what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

// One exact lookup in the kernel's table: the socket whose own end is
// `ownAddress`:`ownPort` and whose far end is `farAddress`:`farPort` (both 0:
// the listening socket on its own end). Null, with `why`, when there is none.
std::optional<inet_diag_msg> lookUp(std::uint32_t ownAddress, std::uint16_t ownPort, std::uint32_t farAddress,
                                    std::uint16_t farPort, std::string *why)
{
    DiagSocket diag;
    if (diag.fd() < 0) {
        unknown(why, systemError("socket diagnostics unavailable"));
        return std::nullopt;
    }
    // The kernel answers at once; the bound only guards against a kernel
    // that never does.
    timeval bound{1, 0};
    ::setsockopt(diag.fd(), SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);

    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST;
    message.request.sdiag_family = AF_INET;
    message.request.sdiag_protocol = IPPROTO_TCP;
    message.request.idiag_states = ~0u;
    message.request.id.idiag_sport = htons(ownPort);
    message.request.id.idiag_dport = htons(farPort);
    message.request.id.idiag_src[0] = htonl(ownAddress);
    message.request.id.idiag_dst[0] = htonl(farAddress);
    message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;

    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(diag.fd(), &message, sizeof message, 0, reinterpret_cast<sockaddr *>(&kernel), sizeof kernel) < 0) {
        unknown(why, systemError("socket diagnostics request failed"));
        return std::nullopt;
    }

    alignas(nlmsghdr) char answer[8192];
    const ssize_t length = ::recv(diag.fd(), answer, sizeof answer, 0);
    if (length < 0) {
        unknown(why, systemError("socket diagnostics answer failed"));
        return std::nullopt;
    }
    auto *header = reinterpret_cast<const nlmsghdr *>(answer);
    if (!NLMSG_OK(header, static_cast<unsigned>(length))) {
        unknown(why, "socket diagnostics answer malformed");
        return std::nullopt;
    }
    if (header->nlmsg_type == NLMSG_ERROR) {
        const auto *error = static_cast<const nlmsgerr *>(NLMSG_DATA(header));
        unknown(why, std::string("no such socket: ") + std::strerror(-error->error));
        return std::nullopt;
    }
    if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY || header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg))) {
        unknown(why, "socket diagnostics answer unexpected");
        return std::nullopt;
    }
    return *static_cast<const inet_diag_msg *>(NLMSG_DATA(header));
}

PeerOwner ownerOf(const inet_diag_msg &socketInfo)
{
    return socketInfo.idiag_uid == ::geteuid() ? PeerOwner::SameUser : PeerOwner::OtherUser;
}

}

PeerOwner tcpPeerOwner(const TcpEnds &ends, std::string *why)
{
    const std::optional<inet_diag_msg> peer = lookUp(ends.peerAddress, ends.peerPort, ends.localAddress, ends.localPort, why);
    if (!peer)
        return PeerOwner::Unknown;
    // A socket closed (waiting out its time, or gone) or not yet accepted is
    // listed under user 0 whoever owned it: no answer for root's process.
    switch (peer->idiag_state) {
    case TCP_TIME_WAIT:
    case TCP_CLOSE:
    case TCP_SYN_RECV:
    case kNewSynReceived:
        return unknown(why, "the peer's socket is closed or not yet accepted");
    default:
        break;
    }
    if (peer->idiag_inode != 0)
        return ownerOf(*peer);
    // No file holds the socket. Connected, it waits in its listener's queue
    // for the program to accept it: the listening socket's owner answers for
    // it. Otherwise its process has closed it and it is orphaned while the
    // connection winds down: the user it is listed under (0 on some kernels,
    // its former owner on others) says nothing about who is there now.
    // Nobody is.
    if (peer->idiag_state != TCP_ESTABLISHED && peer->idiag_state != TCP_CLOSE_WAIT)
        return unknown(why, "the peer's socket is closed (no process holds it)");
    const std::optional<inet_diag_msg> listener = lookUp(ends.peerAddress, ends.peerPort, 0, 0, why);
    if (!listener)
        return PeerOwner::Unknown;
    if (listener->idiag_state != TCP_LISTEN || listener->idiag_inode == 0)
        return unknown(why, "the peer's socket is not yet accepted and no listener holds it");
    return ownerOf(*listener);
}
