// A stand-in index library for the bridge tests. What it replies is chosen by
// the first text argument of each call (the data directory, or the folder or
// path where a call has no data directory):
//   "echo"       replies with what it received (texts, lengths, integers)
//   "error"      an error reply: code "E42", message "broken", details [7, "why"]
//   "short-ixd"  an IXD of 11 values
//   "bad-group"  a GroupedList whose group has 3 values
//   "id-as-text" an IXD whose id is a text
//   "late:N"     like echo, after N milliseconds
//   "held"       like echo, held back until another call's reply has been
//                posted, and posted right after it
// The folder list is the error reply while FAKE_FOLDERS_FAIL=1.
// Built twice: once complete, once without wire_status.
#include "utils.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {
// Set through store_dart_post_cobject, which must come before the first call that replies: the
// reply threads call it without a null check.
utils_post_fn post = nullptr;

// A reply value tree that owns its storage.
struct Node {
    utils_value value{};
    std::string storage;
    std::vector<Node> children;
    // The finished values of `children`, side by side, because a reply's array points to one
    // contiguous block of utils_value.
    std::vector<utils_value> flat;

    // Fills in the pointers last, once the tree has stopped moving: a short string's characters
    // can lie inside the Node itself, so a move after this call would leave `data` pointing at the
    // old place. The result is valid while the Node lives unchanged.
    const utils_value &finish()
    {
        if (value.kind == UTILS_TEXT || value.kind == UTILS_BYTES) {
            value.as.bytes.data = reinterpret_cast<const uint8_t *>(storage.data());
            value.as.bytes.len = int64_t(storage.size());
        } else if (value.kind == UTILS_ARRAY) {
            // Cleared so that finishing the same Node twice does not double its items.
            flat.clear();
            for (Node &child : children)
                flat.push_back(child.finish());
            value.as.array.items = flat.data();
            value.as.array.len = int64_t(flat.size());
        }
        return value;
    }
};

Node text(std::string s) { Node n; n.value.kind = UTILS_TEXT; n.storage = std::move(s); return n; }
Node integer(int64_t i) { Node n; n.value.kind = UTILS_INT64; n.value.as.int64 = i; return n; }
Node array(std::vector<Node> items) { Node n; n.value.kind = UTILS_ARRAY; n.children = std::move(items); return n; }
// The kind stays zero-initialised, so this counts on the null kind being the one numbered 0.
Node null() { return Node{}; }

// Consumes the list: copies its bytes, then releases the buffer with free and the struct with
// delete, matching how new_uint_8_list_0 made them. The caller must not touch the list afterwards.
// A null list becomes the text "<null>", so that an echo shows it.
std::string take(wire_uint_8_list *list)
{
    if (!list)
        return "<null>";
    std::string s(reinterpret_cast<const char *>(list->ptr), size_t(list->len));
    std::free(list->ptr);
    delete list;
    return s;
}

// Twelve values in the order the decoder reads them. The echoed parts sit at index 1 (title), 5
// (note) and 6 (path); the id is 7 in each.
Node ixd(const std::string &title, const std::string &path, const std::string &note = {})
{
    std::vector<Node> v;
    v.push_back(integer(7));
    v.push_back(text(title));
    v.push_back(text(""));
    v.push_back(text("album"));
    v.push_back(text("artist"));
    v.push_back(text(note));
    v.push_back(text(path));
    v.push_back(text(""));
    v.push_back(array({integer(1), null()})); // extraList: values that are not texts
    v.push_back(text("detail"));
    v.push_back(text("albumArtist"));
    v.push_back(text("None"));
    return array(std::move(v));
}

// The replies held back ("held") until another reply has been posted.
std::mutex heldLock;
std::vector<std::pair<int64_t, std::shared_ptr<Node>>> held;

// Replies on another thread, after `delayMs`, as the real library does; a
// held reply waits for the next reply posted.
void reply(int64_t port, Node value, int delayMs = 0, bool hold = false)
{
    // No thread is started and `delayMs` is ignored. The value waits in `held` until the thread of
    // a later, unheld reply posts it.
    if (hold) {
        std::lock_guard lock(heldLock);
        held.emplace_back(port, std::make_shared<Node>(std::move(value)));
        return;
    }
    // Even with a delay of 0 the answer comes from another thread, so it may arrive before or
    // after the wire function returns.
    std::thread([port, value = std::move(value), delayMs]() mutable {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        utils_reply r{};
        r.value = value.finish();
        // `r` points into `value`, and both end with this thread, so the receiver must have taken
        // what it needs by the time post returns.
        post(port, &r);
        std::vector<std::pair<int64_t, std::shared_ptr<Node>>> released;
        {
            std::lock_guard lock(heldLock);
            // Emptied under the lock but posted after it is released, so a receiver that starts
            // another held call from within post does not block on heldLock. Posting after this
            // thread's own reply is what fixes the order.
            released.swap(held);
        }
        for (auto &[heldPort, heldValue] : released) {
            utils_reply h{};
            h.value = heldValue->finish();
            post(heldPort, &h);
        }
    }).detach();
}

void replyError(int64_t port)
{
    // The details tree lives on this thread's stack until post returns. Unlike reply, an error
    // does not release the held replies.
    std::thread([port] {
        Node details = array({integer(7), text("why")});
        utils_reply r{};
        r.is_error = 1;
        r.code = "E42";
        r.message = "broken";
        r.details = details.finish();
        post(port, &r);
    }).detach();
}

// Handles the scripted modes; returns true when the call was answered.
bool scripted(int64_t port, const std::string &mode)
{
    if (mode == "error") {
        replyError(port);
        return true;
    }
    if (mode == "short-ixd") {
        // Dropping the last of 12 values leaves 11. The record is wrapped in a list because this
        // mode answers calls that return rows.
        Node n = ixd("t", "p");
        n.children.pop_back();
        reply(port, array({std::move(n)}));
        return true;
    }
    if (mode == "bad-group") {
        // The names are ["g"] and the only group is ["g", [], "extra"], one value more than the
        // name and items a group has.
        reply(port, array({array({text("g")}), array({array({text("g"), array({}), text("extra")})})}));
        return true;
    }
    // The record is sent bare, not in a list, so this mode suits a call that returns a single IXD,
    // such as wire_marknget.
    if (mode == "id-as-text") {
        Node n = ixd("t", "p");
        n.children[0] = text("7");
        reply(port, std::move(n));
        return true;
    }
    return false;
}

int delayOf(const std::string &mode)
{
    // Skips the 5 characters of "late:", so "late:100" gives 100. Other modes give 0.
    return mode.rfind("late:", 0) == 0 ? std::atoi(mode.c_str() + 5) : 0;
}
}

extern "C" {

UTILS_API wire_uint_8_list *new_uint_8_list_0(int32_t len)
{
    auto *list = new wire_uint_8_list;
    // At least one byte is allocated, so an empty text has a real buffer as well, while `len`
    // still says 0.
    list->ptr = static_cast<uint8_t *>(std::malloc(size_t(len > 0 ? len : 1)));
    list->len = len;
    return list;
}

UTILS_API wire_StringList *new_StringList_0(int32_t len)
{
    auto *list = new wire_StringList;
    // The trailing parentheses zero the pointers, so an element the caller leaves unset reads as
    // null in take.
    list->ptr = new wire_uint_8_list *[size_t(len > 0 ? len : 1)]();
    list->len = len;
    return list;
}

UTILS_API wire_StringFile *new_box_autoadd_string_file_0(void)
{
    return new wire_StringFile{};
}

UTILS_API void store_dart_post_cobject(utils_post_fn fn) { post = fn; }

UTILS_API void wire_list_of_folders(int64_t port)
{
    // Read during the call, on the caller's thread, so a test may change the variable as soon as
    // the call has returned.
    const char *fail = std::getenv("FAKE_FOLDERS_FAIL");
    if (fail && std::strcmp(fail, "1") == 0)
        replyError(port);
    else
        reply(port, array({text("/music"), text("/pictures"), text("/videos"), text("/data")}));
}

UTILS_API void wire_list_of_groups(int64_t port, wire_uint_8_list *folder)
{
    const std::string f = take(folder);
    if (!scripted(port, f))
        reply(port, array({ixd(f, f + "/a.mp3")}));
}

UTILS_API void wire_getindexbyquery(int64_t port, wire_uint_8_list *dataDir, wire_uint_8_list *query)
{
    const std::string d = take(dataDir), q = take(query);
    // The one operation that honours "late:N" and "held"; the others treat them as plain echoes.
    if (!scripted(port, d))
        reply(port, array({ixd(d, q)}), delayOf(d), d == "held");
}

UTILS_API void wire_get_group_list_indexes(int64_t port, wire_uint_8_list *dataDir, wire_uint_8_list *filter,
                                           wire_uint_8_list *order, int32_t by, int32_t year)
{
    const std::string d = take(dataDir), f = take(filter), o = take(order);
    if (scripted(port, d))
        return;
    // Each argument comes back in a place of its own: the filter as a name, the order as the
    // group's name, `by` as the item's title and `year` as its path.
    reply(port, array({array({text(f)}), array({array({text(o), array({ixd(std::to_string(by), std::to_string(year))})})})}));
}

UTILS_API void wire_marknget(int64_t port, wire_uint_8_list *dataDir, wire_uint_8_list *path)
{
    // Must be read before take frees the list. It tells an empty text from a null list, which take
    // turns into the 6 characters of "<null>".
    const bool emptyPath = path && path->len == 0;
    const std::string d = take(dataDir), p = take(path);
    if (!scripted(port, d))
        reply(port, ixd(d, p, emptyPath ? "empty" : std::to_string(p.size())));
}

UTILS_API void wire_indexfolder(int64_t port, wire_uint_8_list *dataDir, wire_uint_8_list *folder)
{
    const std::string d = take(dataDir);
    take(folder);
    if (!scripted(port, d))
        reply(port, integer(1));
}

UTILS_API void wire_indexfromlist(int64_t port, wire_uint_8_list *dataDir, wire_uint_8_list *folder,
                                  wire_StringList *paths)
{
    const std::string d = take(dataDir);
    take(folder);
    // Read before the list is deleted below; -1 marks a null list, which is not the same as an
    // empty one.
    const int64_t count = paths ? paths->len : -1;
    int64_t bytes = 0;
    if (paths) {
        for (int32_t i = 0; i < paths->len; ++i)
            bytes += int64_t(take(paths->ptr[i]).size());
        delete[] paths->ptr;
        delete paths;
    }
    // One number carries both facts: "ab" and "c" give 2 * 1000 + 3 = 2003, an empty list gives 0
    // and a null one -1000.
    if (!scripted(port, d))
        reply(port, integer(count * 1000 + bytes));
}

UTILS_API void wire_getinfo(int64_t port, wire_uint_8_list *dataDir, int32_t id)
{
    const std::string d = take(dataDir);
    if (!scripted(port, d))
        reply(port, text("info " + std::to_string(id)));
}

UTILS_API void wire_setinfo(int64_t port, wire_uint_8_list *dataDir, int32_t, wire_uint_8_list *info)
{
    const std::string d = take(dataDir);
    take(info);
    if (!scripted(port, d))
        reply(port, null());
}

UTILS_API void wire_getresume(int64_t port, wire_uint_8_list *dataDir, wire_uint_8_list *path)
{
    const std::string d = take(dataDir);
    take(path);
    if (!scripted(port, d))
        reply(port, integer(0));
}

UTILS_API void wire_resumeplaces(int64_t port, wire_uint_8_list *dataDir)
{
    const std::string d = take(dataDir);
    if (!scripted(port, d))
        reply(port, array({}));
}

UTILS_API void wire_setresume(int64_t port, wire_uint_8_list *dataDir, int32_t, int64_t, int64_t)
{
    const std::string d = take(dataDir);
    if (!scripted(port, d))
        reply(port, null());
}

UTILS_API void wire_tagimage(int64_t port, wire_uint_8_list *path, int32_t zero)
{
    const std::string p = take(path);
    if (scripted(port, p))
        return;
    // The bytes spell the path and the integer, such as "/m/a.mp3:0", so a test sees both
    // arguments.
    Node n;
    n.value.kind = UTILS_BYTES;
    n.storage = p + ":" + std::to_string(zero);
    reply(port, std::move(n));
}

UTILS_API void wire_frameimageascache(int64_t port, wire_uint_8_list *dataDir, wire_uint_8_list *path, int32_t zero)
{
    const std::string d = take(dataDir), p = take(path);
    if (scripted(port, d))
        return;
    Node n;
    n.value.kind = UTILS_BYTES;
    n.storage = p + ":" + std::to_string(zero);
    reply(port, std::move(n));
}

UTILS_API void wire_get_file(int64_t port, wire_uint_8_list *dataDir, wire_uint_8_list *name)
{
    const std::string d = take(dataDir), n = take(name);
    if (!scripted(port, d))
        reply(port, array({text(""), text(d + "/" + n)}));
}

UTILS_API void wire_save_file(int64_t port, wire_StringFile *file)
{
    // The struct belongs to this function, and its two lists must be taken before it is deleted.
    // With no data directory in the call, the content chooses the mode.
    const std::string content = take(file->content), path = take(file->path);
    delete file;
    if (!scripted(port, content))
        reply(port, text(path + "|" + content));
}

#ifndef FAKE_WITHOUT_STATUS
UTILS_API void wire_status(int64_t port, wire_uint_8_list *dataDir)
{
    const std::string d = take(dataDir);
    if (!scripted(port, d))
        reply(port, array({text("files"), integer(3), text("folders"), integer(1)}));
}
#endif
}
