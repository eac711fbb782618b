/*
 * Gathers what identifies a file (stat, birth time, payload print), compares two such looks, and
 * picks the single earlier look that a file continues. It also decides from the folders above a
 * path whether a missing file is really gone or merely out of reach.
 */
#include "file_identity.h"

#include "file_bytes.h"
#include "path_text.h"

namespace vorlane {

std::optional<FileIdentity> identityOf(const std::string &path) {
    FileBytes file(RegularFile::open(path));
    if (!file)
        return std::nullopt;
    return identityOf(file);
}

FileIdentity identityOf(FileBytes &file) {
    FileIdentity id;
    id.stat = file.file().stat();
    id.born = file.file().birthTime();
    id.print = payloadPrint(file);
    return id;
}

bool sameInode(const FileIdentity &a, const FileIdentity &b) {
    if (a.stat.ino == 0 || a.stat.ino != b.stat.ino || a.stat.dev != b.stat.dev)
        return false;
    // With both birth times known they settle it alone, so a file whose size or time changed in
    // place still matches.
    if (a.born && b.born)
        return *a.born == *b.born;
    // A missing print does not stand in the way here; two known prints that differ do.
    return a.stat.size == b.stat.size && a.stat.mtimeNs == b.stat.mtimeNs &&
           (!a.print || !b.print || *a.print == *b.print);
}

bool samePayload(const FileIdentity &a, const FileIdentity &b) { return a.print && b.print && *a.print == *b.print; }

// Each candidate counts once, by inode first, so a row matching both ways does not add to the
// payload count.
void OneMatch::add(std::int64_t key, const FileIdentity &was) {
    if (sameInode(was, now_)) {
        ++byInode_;
        inode_ = key;
    } else if (samePayload(was, now_)) {
        ++byPayload_;
        payload_ = key;
    }
}

std::optional<std::int64_t> OneMatch::which() const {
    // Two inode matches give no answer, even if exactly one other candidate matched by payload.
    if (byInode_ > 0)
        return byInode_ == 1 ? std::optional(inode_) : std::nullopt;
    return byPayload_ == 1 ? std::optional(payload_) : std::nullopt;
}

FileIdentity identityFromRow(const sql::Stmt &st, int col) {
    FileIdentity id;
    id.stat = FileStat{st.i64(col), st.i64(col + 1), st.i64(col + 2), st.i64(col + 3)};
    if (!st.isNull(col + 4))
        id.born = st.i64(col + 4);
    if (!st.isNull(col + 5) && !st.isNull(col + 6))
        id.print = PayloadPrint{st.i64(col + 5), st.i64(col + 6)};
    return id;
}

std::optional<std::int64_t> GoneProof::folderDevice(const std::string &folder) {
    auto it = folders_.find(folder);
    if (it == folders_.end())
        it = folders_.emplace(folder, readableFolderDevice(folder)).first;
    return it->second;
}

bool GoneProof::provenGone(const std::string &path, std::int64_t dev, const std::string &top) {
    if (dev == 0 || (!top.empty() && !isInside(path, top)) || !lookAt(path).absent())
        return false;
    std::string folder = path;
    for (;;) {
        const auto cut = folder.find_last_of(kPathSeparator);
        if (cut == std::string::npos || cut + 1 >= folder.size() || (!top.empty() && cut < top.size()))
            return false; // climbed past the library folder, or to the root: no proof
        folder.resize(cut == 0 ? 1 : cut);
        // The nearest readable folder decides. For /m/a/b/x with b deleted, /m/a/b has no device
        // and is absent, so the climb goes on to /m/a.
        if (const auto device = folderDevice(folder)) {
            if (*device != dev)
                elsewhere_.insert(folder);
            return *device == dev;
        }
        if (folder == top || !lookAt(folder).absent())
            return false; // the library folder is not there, or a folder not to be read now
    }
}

} // namespace vorlane
