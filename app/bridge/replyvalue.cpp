/*
 * Makes a deep copy of a reply tree in two flat buffers. A first pass, measure(), counts the array
 * elements and data bytes; the buffers are sized once, and a second pass, copyInto(), fills them
 * and redirects the pointers. Both passes must treat the kinds alike, or the copy would run past
 * the space counted for it.
 */
#include "replyvalue.h"

#include "buffer_pool.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace {

vorlane::BufferPool<std::vector<utils_value>> &nodePool()
{
    static vorlane::BufferPool<std::vector<utils_value>> pool;
    return pool;
}

vorlane::BufferPool<std::vector<uint8_t>> &bytePool()
{
    static vorlane::BufferPool<std::vector<uint8_t>> pool;
    return pool;
}

struct Size {
    std::size_t nodes = 0; // array elements, at every depth
    std::size_t bytes = 0; // text and byte data
};

// The root is not counted, as it lives in m_root. For ["ab", [1, 2]] this gives 2 + 2 = 4 nodes
// and 2 bytes.
void measure(const utils_value &value, Size &size)
{
    if (value.kind == UTILS_TEXT || value.kind == UTILS_BYTES) {
        size.bytes += std::size_t(value.as.bytes.len);
    } else if (value.kind == UTILS_ARRAY) {
        size.nodes += std::size_t(value.as.array.len);
        for (int64_t i = 0; i < value.as.array.len; ++i)
            measure(value.as.array.items[i], size);
    }
}

// Copies what `value` points to into the free space at `nodes` and `bytes`,
// advancing both, and points `out` at the copies.
void copyInto(const utils_value &value, utils_value &out, utils_value *&nodes, uint8_t *&bytes)
{
    // Copies the kind, length and scalar values; for text, bytes and arrays the source pointer is
    // replaced below.
    out = value;
    if (value.kind == UTILS_TEXT || value.kind == UTILS_BYTES) {
        const auto len = std::size_t(value.as.bytes.len);
        if (len)
            std::memcpy(bytes, value.as.bytes.data, len);
        out.as.bytes.data = bytes;
        bytes += len;
    } else if (value.kind == UTILS_ARRAY) {
        const auto len = std::size_t(value.as.array.len);
        utils_value *items = nodes;
        // The whole array is reserved before its children are copied, keeping siblings adjacent:
        // in ["ab", [1, 2]] the outer items take slots 0 and 1, the inner ones 2 and 3.
        nodes += len;
        out.as.array.items = items;
        for (std::size_t i = 0; i < len; ++i)
            copyInto(value.as.array.items[i], items[i], nodes, bytes);
    }
}

}

struct ReplyValue::Storage {
    std::vector<utils_value> nodes = nodePool().take();
    std::vector<uint8_t> bytes = bytePool().take();

    ~Storage()
    {
        nodePool().give(std::move(nodes));
        bytePool().give(std::move(bytes));
    }
};

ReplyValue::ReplyValue(const utils_value &source)
    : m_root(source)
{
    // Other kinds hold their value in the node itself and need no storage.
    if (source.kind != UTILS_TEXT && source.kind != UTILS_BYTES && source.kind != UTILS_ARRAY)
        return;
    Size size;
    measure(source, size);
    auto storage = std::make_shared<Storage>();
    // Both resizes come before data() is read, since growing a vector later would leave the copied
    // pointers dangling.
    storage->nodes.resize(size.nodes);
    storage->bytes.resize(size.bytes);
    utils_value *nodes = storage->nodes.data();
    uint8_t *bytes = storage->bytes.data();
    copyInto(source, m_root, nodes, bytes);
    m_storage = std::move(storage);
}
