// An owned, immutable copy of a reply value from the index library.
//
// The library frees its reply as soon as the post function returns, so the
// value is copied on the library's thread: every node of the tree into one
// buffer, the text and byte data they point into into another. Decoding then
// reads it on the UI thread as a plain utils_value tree. Copies share the
// buffers, which go back to a pool for the next reply when the last copy
// goes.
#pragma once

#include "utils.h"

#include <memory>

class ReplyValue
{
public:
    // The null value.
    ReplyValue() = default;
    explicit ReplyValue(const utils_value &source);

    const utils_value &root() const { return m_root; }

private:
    struct Storage;
    std::shared_ptr<const Storage> m_storage;
    utils_value m_root{};
};
