/*
 * Loads and saves text files kept in one folder under a data directory, with helpers that clean
 * names, read a file whole and replace one in a single step. getStoredFile turns a name into a
 * path and returns the text with that path; saveStoredFile takes the path back later, checks it
 * again from the start and hands the text to writeFileAtomically. The functions keep no state of
 * their own here: the path links the two, and Store decides whether its folder is known.
 */
#include "stored_files.h"

#include "store.h"
#include "tags.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace vorlane {
namespace {

[[noreturn]] void ioFail(const std::string &what, int err) {
    throw Failure("io", what + ": " + std::strerror(err), Value(std::int64_t{err}));
}

// lstat does not follow links, so a symbolic link to a directory gives false, as does a path that
// does not exist.
bool isRealDir(const std::string &path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

bool readWholeFile(const std::string &path, std::vector<std::uint8_t> &out) {
    // Opening at the end makes tellg give the size, so the seek back to 0 has to come before the
    // read.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    const std::streamoff size = in.tellg();
    if (size < 0 || !in.seekg(0))
        return false;
    out.resize(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char *>(out.data()), size);
    out.resize(static_cast<std::size_t>(in.gcount())); // shorter when it shrank meanwhile
    // A read that stops early sets the eof and fail bits but not badbit, so a file that shrank
    // still counts as read.
    return !in.bad();
}

std::string safeFileName(const std::string &name) {
    std::string out;
    out.reserve(name.size());
    // Unsigned, so that bytes of multi-byte UTF-8 characters (0x80 and up) do not compare as
    // negative and fall below 0x20.
    for (unsigned char c : name) {
        bool bad = c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':' || c == '*' ||
                   c == '?' || c == '"' || c == '<' || c == '>' || c == '|';
        out.push_back(bad ? '_' : static_cast<char>(c));
    }
    for (char &c : out) { // no hidden names, no "." or ".."
        if (c != '.')
            break;
        c = '_';
    }
    // Runs after the leading dots are replaced: "..." is already "___" and keeps its length, while
    // "a. ." ends as "a".
    while (!out.empty() && (out.back() == ' ' || out.back() == '.'))
        out.pop_back();
    if (out.size() > 200) { // cut on a character boundary
        // out[cut] is the first byte dropped. A three-byte character at 199 to 201 moves the cut
        // to 199 and goes as a whole.
        std::size_t cut = 200;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
            --cut;
        out.resize(cut);
    }
    if (out.empty())
        out = "_";
    return out;
}

void writeFileAtomically(const std::string &path, const void *data, std::size_t size) {
    auto slash = path.find_last_of('/');
    // "a" gives ".", "/a" gives "/" and "/x/y" gives "/x".
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    std::string tmpl = path + ".tmp-XXXXXX";
    // mkstemp writes the chosen name into its argument, which needs a writable, zero-terminated
    // buffer.
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0)
        ioFail("cannot create a temporary file in " + dir, errno);
    std::string tmp(name.data());
    const char *p = static_cast<const char *>(data);
    std::size_t left = size;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Saved first, because close and unlink can change errno.
            int err = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            ioFail("cannot write " + tmp, err);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    ::fchmod(fd, 0644);
    // The data is flushed before the rename, or a crash could leave the target name on a file
    // whose contents never reached the disk.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        ioFail("cannot flush " + tmp, err);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        ioFail("cannot replace " + path, err);
    }
    // Makes the rename itself durable. A folder that cannot be opened is no error, as the target
    // has been replaced by now.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

Value getStoredFile(const std::string &dataDir, const std::string &name) {
    if (!isUtf8(name))
        throw Failure("bad_argument", "the file name is not valid UTF-8");
    auto store = Store::open(dataDir); // creates the data directory and marks it as ours
    std::string dir = store->filesDir();
    if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST)
        ioFail("cannot create " + dir, errno);
    // mkdir reports EEXIST for whatever holds the name, a plain file or a link included.
    if (!isRealDir(dir))
        throw Failure("io", dir + " is not a directory");
    std::string path = dir + "/" + safeFileName(name);
    // Only a name that is free is a new, empty file: one that is there and
    // cannot be read (no access, an I/O error, a folder in its place) is an
    // error, or a save would take its text for nothing and replace it.
    std::string content;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        // With ENOENT the content stays empty and no file is created; the first save does that.
        if (errno != ENOENT)
            ioFail("cannot look at " + path, errno);
    } else if (!S_ISREG(st.st_mode)) {
        throw Failure("io", path + " is not a regular file");
    } else {
        std::vector<std::uint8_t> bytes;
        if (!readWholeFile(path, bytes))
            ioFail("cannot read " + path, errno ? errno : EIO);
        content.assign(bytes.begin(), bytes.end());
    }
    return Value(Array{Value(std::move(content)), Value(path)});
}

Value saveStoredFile(const std::string &content, const std::string &path) {
    // Only "<files folder>/<safe name>", where the files folder is the one of
    // a data directory this process has opened (the path wire_get_file gave).
    auto refuse = [&](const std::string &why) -> Failure {
        return Failure("refused", "will not write " + path + ": " + why);
    };
    // Thrown without refuse, which would copy the invalid bytes into the message.
    if (!isUtf8(path))
        throw Failure("refused", "will not write a path that is not valid UTF-8");
    if (path.empty() || path.front() != '/')
        throw refuse("not an absolute path");
    for (std::size_t i = 0; i < path.size();) {
        std::size_t j = path.find('/', i);
        if (j == std::string::npos)
            j = path.size();
        std::string part = path.substr(i, j - i);
        if (part == "." || part == "..")
            throw refuse("the path has . or .. parts");
        i = j + 1;
    }
    auto slash = path.find_last_of('/');
    std::string name = path.substr(slash + 1);
    std::string dir = path.substr(0, slash);
    // A name that cleaning would change is refused, not repaired: "a:b" would become "a_b",
    // another file than the caller named.
    if (name.empty() || name != safeFileName(name))
        throw refuse("not a stored file name");
    if (!Store::withFilesFolder(dir))
        throw refuse("not the stored-files folder of an index opened here");
    if (!isRealDir(dir))
        throw refuse("the stored-files folder is not a directory");
    struct stat st {};
    // A target that does not exist passes, since the rename creates it; a symbolic link is
    // refused.
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        throw refuse("the target is not a regular file");
    writeFileAtomically(path, content.data(), content.size());
    return Value(path);
}

} // namespace vorlane
