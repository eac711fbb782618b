// Who a file is, beyond its path: what lets a row follow its file through a
// rename, a move or new tags, and keeps a different file from taking a row
// that was not made for it.
//
// Two looks are the same file when
//   - they have the same device and inode and the same birth time (where the
//     file system keeps one: a new file given a deleted one's inode is born
//     later), or, without birth times, the same inode with the same size and
//     modification time; or else
//   - their payloads have the same print (payload_print.h): the same audio
//     or video data, whatever the tags around it say.
// Equal size and modification time alone never make two files the same.
//
// Thread: any.
#pragma once

#include "payload_print.h"
#include "regular_file.h"
#include "sqlite.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace vorlane {

struct FileIdentity {
    FileStat stat;                    // size, time, device, inode (0: unknown)
    std::optional<std::int64_t> born; // birth time, ns
    std::optional<PayloadPrint> print;
};

// The identity of the file at `path` now, print included; nullopt when it
// is not a regular file that can be read.
std::optional<FileIdentity> identityOf(const std::string &path);
// The same of a file already open (not empty), read through `file`, whose
// kept bytes then serve the tag reading that follows.
FileIdentity identityOf(FileBytes &file);

// The same device and inode, guarded as above.
bool sameInode(const FileIdentity &a, const FileIdentity &b);
// The same payload print (both known).
bool samePayload(const FileIdentity &a, const FileIdentity &b);

// Which of several earlier looks `now` is: the one with the same inode
// (sameInode), else the one with the same payload; none when that one is
// not alone. Feed it each candidate with add(); take the answer with which().
class OneMatch {
public:
    explicit OneMatch(const FileIdentity &now) : now_(now) {}
    void add(std::int64_t key, const FileIdentity &was);
    std::optional<std::int64_t> which() const;

private:
    const FileIdentity &now_;
    int byInode_ = 0, byPayload_ = 0;
    std::int64_t inode_ = 0, payload_ = 0;
};

// Columns of a media or departed row that make its identity, in this order.
inline constexpr const char *kIdentityColumns = "FieldC, FieldD, dev, ino, born, payload_size, payload_hash";
inline constexpr const char *kDepartedIdentityColumns = "0, 0, dev, ino, born, payload_size, payload_hash";
// Reads the identity from the columns of kIdentityColumns starting at `col`.
FileIdentity identityFromRow(const sql::Stmt &st, int col);

// Whether `path` is proven gone: a look says no such name (or a path
// through something that is not a folder) and the nearest folder above it
// that is there, no higher than `top` (the library folder it belongs to;
// empty: any), can be read and is on `dev`, the device its file was last seen on (a
// folder left empty by a disk not mounted is another device). A library
// folder that is not there proves nothing. Folders' answers are remembered
// for the next call.
class GoneProof {
public:
    bool provenGone(const std::string &path, std::int64_t dev, const std::string &top);
    // The folders that proved nothing for being on another device than the
    // files last seen below them (a disk not mounted): unavailable places.
    const std::set<std::string> &elsewhere() const { return elsewhere_; }

private:
    std::optional<std::int64_t> folderDevice(const std::string &folder);
    std::map<std::string, std::optional<std::int64_t>> folders_; // readable folder -> device; none: unreadable
    std::set<std::string> elsewhere_;
};

} // namespace vorlane
