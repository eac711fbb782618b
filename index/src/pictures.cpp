#include "pictures.h"

#include "av_module.h"
#include "media_kinds.h"
#include "regular_file.h"
#include "rows.h"
#include "store.h"
#include "stored_files.h"
#include "tags.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

namespace vorlane {
namespace {

// 64-bit FNV-1a: a stable cache key (not security relevant; collisions would
// only show a wrong thumbnail, and the key also holds size and mtime).
std::uint64_t fnv1a(const std::string &text) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

} // namespace

Value tagImage(const std::string &path) { return Value(Bytes{readCover(path)}); }

Value frameImageAsCache(const std::string &dataDir, const std::string &path) {
    auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const MediaKind kind = classifyName(name);
    if (kind != MediaKind::Video && kind != MediaKind::Audio)
        return Value(Bytes{});
    auto stat = statFile(path);
    if (!stat)
        return Value(Bytes{});
    auto store = Store::open(dataDir);
    if (kind == MediaKind::Audio) {
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        return Value(Bytes{store->folderCovers().pictureOf(folder)});
    }
    std::string dir = store->frameCacheDir();
    if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST)
        return Value(Bytes{}); // no cache: still no reason to fail the picture
    char key[64];
    std::snprintf(key, sizeof key, "%016llx",
                  static_cast<unsigned long long>(fnv1a(path + '\n' + std::to_string(stat->size) + '\n' +
                                                        std::to_string(stat->mtimeNs))));
    std::string cached = dir + "/" + key + ".jpg";
    Bytes bytes;
    if (readWholeFile(cached, bytes.data))
        return Value(std::move(bytes));
    {
        // Through the descriptor checked to be a regular file (a FIFO would hold the open).
        RegularFile file = RegularFile::open(path);
        if (!file)
            return Value(Bytes{});
        // Empty when there is no video stream or nothing decodable: no picture.
        auto frame = av::videoFrame(file.procPath(), 256, 10, 80);
        // Without the media module nothing is known of the file: nothing is
        // kept for it, so it gets its picture once the module is there.
        if (!frame)
            return Value(Bytes{});
        bytes.data = std::move(*frame);
    }
    try {
        writeFileAtomically(cached, bytes.data.data(), bytes.data.size());
    } catch (const Failure &) {
        // An unwritable cache only costs time.
    }
    return Value(std::move(bytes));
}

} // namespace vorlane
