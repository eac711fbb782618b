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

}

PeerOwner tcpPeerOwner(const TcpEnds &ends, std::string *why)
{
    DiagSocket diag;
    if (diag.fd() < 0)
        return unknown(why, systemError("socket diagnostics unavailable"));
    // The kernel answers at once; the bound only guards against a kernel
    // that never does.
    timeval bound{1, 0};
    ::setsockopt(diag.fd(), SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);

    // One exact lookup: the peer's socket is the one whose own end is the
    // peer's and whose far end is ours.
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
    message.request.id.idiag_sport = htons(ends.peerPort);
    message.request.id.idiag_dport = htons(ends.localPort);
    message.request.id.idiag_src[0] = htonl(ends.peerAddress);
    message.request.id.idiag_dst[0] = htonl(ends.localAddress);
    message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;

    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(diag.fd(), &message, sizeof message, 0, reinterpret_cast<sockaddr *>(&kernel), sizeof kernel) < 0)
        return unknown(why, systemError("socket diagnostics request failed"));

    alignas(nlmsghdr) char answer[8192];
    const ssize_t length = ::recv(diag.fd(), answer, sizeof answer, 0);
    if (length < 0)
        return unknown(why, systemError("socket diagnostics answer failed"));
    auto *header = reinterpret_cast<const nlmsghdr *>(answer);
    if (!NLMSG_OK(header, static_cast<unsigned>(length)))
        return unknown(why, "socket diagnostics answer malformed");
    if (header->nlmsg_type == NLMSG_ERROR) {
        const auto *error = static_cast<const nlmsgerr *>(NLMSG_DATA(header));
        return unknown(why, std::string("no such socket: ") + std::strerror(-error->error));
    }
    if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY || header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
        return unknown(why, "socket diagnostics answer unexpected");
    const auto *socketInfo = static_cast<const inet_diag_msg *>(NLMSG_DATA(header));
    // A socket closed (waiting out its time, or gone) or not yet accepted is
    // listed under user 0 whoever owned it: no answer for root's process.
    switch (socketInfo->idiag_state) {
    case TCP_TIME_WAIT:
    case TCP_CLOSE:
    case TCP_SYN_RECV:
    case kNewSynReceived:
        return unknown(why, "the peer's socket is closed or not yet accepted");
    default:
        break;
    }
    return socketInfo->idiag_uid == ::geteuid() ? PeerOwner::SameUser : PeerOwner::OtherUser;
}
