/*
 * Turns a Value tree into the client's C structs and hands them to the stored post function.
 * postSuccess and postError build a CView, fill a utils_reply from its root and call post, which
 * runs the client's function before returning. The CView dies after that, so the pointers in a
 * reply hold for the length of the call. Nodes for IXD records come from a pooled vector that goes
 * back afterwards.
 */
#include "reply.h"

#include "buffer_pool.h"
#include "ixd.h"

#include <atomic>
#include <cstdio>
#include <deque>

namespace vorlane {
namespace {

std::atomic<utils_post_fn> g_post{nullptr};

BufferPool<std::vector<utils_value>> &nodePool() {
    static BufferPool<std::vector<utils_value>> pool;
    return pool;
}

// IXD records anywhere in a value tree.
std::size_t countRecords(const Value &value) {
    // A list counts its records, an array adds up its items, anything else gives 0: an array
    // holding lists of 3 and 5 gives 8.
    if (const auto *list = std::get_if<IxdList>(&value.v))
        return list->order.size();
    std::size_t n = 0;
    if (const auto *array = std::get_if<Array>(&value.v))
        for (const auto &item : *array)
            n += countRecords(item);
    return n;
}

// Builds the C view of a value tree. Texts and bytes point into the tree
// itself, which the caller keeps alive until the post function returns.
// Nodes of plain arrays live in `arena_` (a deque, so pointers into it stay
// valid while it grows); those of IXD records in one pooled block, sized for
// all the records of the tree before the first is written.
class CView {
public:
    explicit CView(const Value &value) : records_(nodePool().take()) {
        // Each record takes 13 nodes, one array node and 12 values, so 8 records need 104. make
        // hands out pointers into this block, so it must not grow once make has started.
        records_.resize(countRecords(value) * 13);
        root_ = make(value);
    }
    ~CView() { nodePool().give(std::move(records_)); }
    CView(const CView &) = delete;
    CView &operator=(const CView &) = delete;

    const utils_value &root() const { return root_; }

private:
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
                    // n array nodes, then the 12 values of each record.
                    const std::size_t n = x.order.size();
                    utils_value *nodes = records_.data() + used_;
                    // With n = 2, nodes 0 and 1 are the records' array nodes, 2 to 13 the first
                    // record's values and 14 to 25 the second's; used_ rises by 26, to where the
                    // next list starts.
                    used_ += 13 * n;
                    for (std::size_t i = 0; i < n; ++i)
                        x.rows->view(x.order[i], nodes[i], nodes + n + 12 * i);
                    out.kind = UTILS_ARRAY;
                    out.as.array.items = nodes;
                    out.as.array.len = static_cast<std::int64_t>(n);
                } else {
                    out.kind = UTILS_ARRAY;
                    // Given its full size at once, since make may add more vectors to arena_ while
                    // this one is being filled and items.data() must stay put.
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

    std::deque<std::vector<utils_value>> arena_;
    std::vector<utils_value> records_;
    std::size_t used_ = 0;
    utils_value root_{};
};

void post(std::int64_t port, const utils_reply &reply) {
    // Loaded once, so the null test and the call use the same pointer even if setPostFunction runs
    // in between.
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

void prepareReplyBuffers() {
    nodePool();
    IxdRows::preparePools();
}

void postSuccess(std::int64_t port, const Value &value) {
    CView view(value);
    // Zeroed first, so code and message stay null in a success reply.
    utils_reply reply{};
    reply.is_error = 0;
    reply.value = view.root();
    reply.details.kind = UTILS_NULL;
    post(port, reply);
}

void postError(std::int64_t port, const std::string &code, const std::string &message,
               const Value &details) {
    CView view(details);
    utils_reply reply{};
    reply.is_error = 1;
    reply.value.kind = UTILS_NULL;
    // Borrowed from the caller's strings, which outlive the post call.
    reply.code = code.c_str();
    reply.message = message.c_str();
    reply.details = view.root();
    post(port, reply);
}

} // namespace vorlane
