#include "reply.h"

#include "ixd.h"

#include <atomic>
#include <cstdio>
#include <deque>

namespace vorlane {
namespace {

std::atomic<utils_post_fn> g_post{nullptr};

// Builds the C view of a value tree. The nodes live in `arena` (a deque, so
// pointers into it stay valid while it grows); texts and bytes point into the
// tree itself, which the caller keeps alive until the post function returns.
class CView {
public:
    utils_value make(const Value &value) {
        utils_value out{};
        std::visit(
            [&](const auto &x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, std::monostate>) {
                    out.kind = UTILS_NULL;
                } else if constexpr (std::is_same_v<T, bool>) {
                    out.kind = UTILS_BOOL;
                    out.as.boolean = x;
                } else if constexpr (std::is_same_v<T, std::int64_t>) {
                    out.kind = UTILS_INT64;
                    out.as.int64 = x;
                } else if constexpr (std::is_same_v<T, double>) {
                    out.kind = UTILS_DOUBLE;
                    out.as.real = x;
                } else if constexpr (std::is_same_v<T, std::string>) {
                    out.kind = UTILS_TEXT;
                    out.as.bytes.data = reinterpret_cast<const std::uint8_t *>(x.data());
                    out.as.bytes.len = static_cast<std::int64_t>(x.size());
                } else if constexpr (std::is_same_v<T, Bytes>) {
                    out.kind = UTILS_BYTES;
                    out.as.bytes.data = x.data.data();
                    out.as.bytes.len = static_cast<std::int64_t>(x.data.size());
                } else if constexpr (std::is_same_v<T, IxdList>) {
                    // One block for the list and its records: n array nodes, then 12 per record.
                    const std::size_t n = x.order.size();
                    auto &nodes = arena_.emplace_back(n * 13);
                    for (std::size_t i = 0; i < n; ++i)
                        x.rows->view(x.order[i], nodes[i], nodes.data() + n + 12 * i);
                    out.kind = UTILS_ARRAY;
                    out.as.array.items = nodes.data();
                    out.as.array.len = static_cast<std::int64_t>(n);
                } else {
                    out.kind = UTILS_ARRAY;
                    auto &items = arena_.emplace_back(x.size());
                    for (std::size_t i = 0; i < x.size(); ++i)
                        items[i] = make(x[i]);
                    out.as.array.items = items.data();
                    out.as.array.len = static_cast<std::int64_t>(items.size());
                }
            },
            value.v);
        return out;
    }

private:
    std::deque<std::vector<utils_value>> arena_;
};

void post(std::int64_t port, const utils_reply &reply) {
    utils_post_fn fn = g_post.load();
    if (!fn) {
        std::fprintf(stderr, "utils: reply on port %lld dropped: no post function stored\n",
                     static_cast<long long>(port));
        return;
    }
    fn(port, &reply);
}

} // namespace

void setPostFunction(utils_post_fn fn) { g_post.store(fn); }

void postSuccess(std::int64_t port, const Value &value) {
    CView view;
    utils_reply reply{};
    reply.is_error = 0;
    reply.value = view.make(value);
    reply.details.kind = UTILS_NULL;
    post(port, reply);
}

void postError(std::int64_t port, const std::string &code, const std::string &message,
               const Value &details) {
    CView view;
    utils_reply reply{};
    reply.is_error = 1;
    reply.value.kind = UTILS_NULL;
    reply.code = code.c_str();
    reply.message = message.c_str();
    reply.details = view.make(details);
    post(port, reply);
}

} // namespace vorlane
