// The index library's Windows file side, on Windows (here under Wine): what
// counts as a media file on disk (index/src/regular_file_win32.cpp) and the
// folder watch (index/src/folder_watcher_win32.cpp) on a real folder.
#include "check.h"

#include "folder_watcher.h"
#include "path_text.h"
#include "regular_file.h"
#include "tempfolder.h"
#include "underwine.h"
#include "utf16_text.h"

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

using vorlane::utf8ToWide;

namespace {

bool writeFile(const std::string &path, const std::string &bytes)
{
    HANDLE file = ::CreateFileW(utf8ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    ::CloseHandle(file);
    return ok;
}

void checkRegularFiles()
{
    const TempFolder folder("files");
    const std::string song = folder / "\xC3\x89t\xC3\xA9 song.mp3"; // not ASCII: wide names throughout
    CHECK(writeFile(song, "ID3 and some bytes"));
    {
        check::Case c("a file");
        const auto stat = vorlane::statFile(song);
        CHECK(stat.has_value());
        if (stat) {
            CHECK_EQ(stat->size, std::int64_t{18});
            // The time is the file's own, in nanoseconds since 1970: within
            // a day of now.
            const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
            CHECK(stat->mtimeNs > now - std::int64_t{86400} * 1000000000 &&
                  stat->mtimeNs < now + std::int64_t{86400} * 1000000000);
        }
        std::vector<std::uint8_t> bytes;
        CHECK(vorlane::readRegularFile(song, 1024, bytes));
        CHECK_EQ(std::string(bytes.begin(), bytes.end()), std::string("ID3 and some bytes"));
        CHECK(!vorlane::readRegularFile(song, 10, bytes)); // larger than asked for
        // Open, the file keeps its name: it is not shared for deletion.
        const vorlane::RegularFile open = vorlane::RegularFile::open(song);
        CHECK(static_cast<bool>(open));
        CHECK_EQ(open.path(), song);
        CHECK(!::DeleteFileW(utf8ToWide(song).c_str()));
        CHECK(!::MoveFileW(utf8ToWide(song).c_str(), utf8ToWide(folder / "other.mp3").c_str()));
    }
    const std::string album = folder / "Album.mp3";
    CHECK(::CreateDirectoryW(utf8ToWide(album).c_str(), nullptr));
    for (const std::string &notFile :
         {album, folder / "missing.mp3", std::string("NUL"), folder / "nul.mp3", folder / "COM1.mp3",
          std::string("\\\\.\\NUL"), std::string("CONOUT$"), std::string("")}) {
        check::Case c(notFile);
        CHECK(!vorlane::statFile(notFile));
        CHECK(!vorlane::RegularFile::open(notFile));
    }
}

// What the watch delivers, gathered as it comes.
class Deliveries {
public:
    vorlane::FolderWatcher::Deliver deliver()
    {
        return [this](std::vector<std::string> paths) {
            std::lock_guard lock(mutex_);
            paths_.insert(paths.begin(), paths.end());
            changed_.notify_all();
        };
    }

    // Waits until `path` was delivered; false past a bound no healthy
    // machine reaches.
    bool waitFor(const std::string &path)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::minutes(1), [&] { return paths_.count(path) > 0; });
    }

    std::set<std::string> taken()
    {
        std::lock_guard lock(mutex_);
        return std::exchange(paths_, {});
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::set<std::string> paths_;
};

void checkFolderWatch()
{
    const TempFolder folder("watch");
    CHECK(::CreateDirectoryW(utf8ToWide(folder / "Album").c_str(), nullptr));
    Deliveries deliveries;
    {
        const auto watcher = vorlane::FolderWatcher::create(deliveries.deliver());
        // Either separator, and a folder that does not exist, are taken.
        std::string slashed = folder.path();
        for (char &c : slashed)
            if (c == '\\')
                c = '/';
        watcher->watch({slashed, folder / "missing"});

        // Songs added in the folder and below it, a text file, then a
        // marker: the songs are in a batch by the time the marker is (one
        // thread delivers in order), the text file in none.
        CHECK(writeFile(folder / "song.mp3", "x"));
        CHECK(writeFile(folder / "Album\\song.mp3", "x"));
        CHECK(writeFile(folder / "notes.txt", "x"));
        CHECK(writeFile(folder / "marker.mp3", "x"));
        CHECK(deliveries.waitFor(folder / "marker.mp3"));
        std::set<std::string> got = deliveries.taken();
        CHECK(got.count(folder / "song.mp3") == 1);
        if (underWine()) // Wine 8 watches the top folder only
            std::puts("under Wine: a change inside a subfolder is not reported by Wine, not checked");
        else
            CHECK(got.count(folder / "Album\\song.mp3") == 1);
        CHECK(got.count(folder / "notes.txt") == 0);

        // A folder made and one renamed: both to be walked, by their names.
        CHECK(::CreateDirectoryW(utf8ToWide(folder / "New").c_str(), nullptr));
        CHECK(::MoveFileW(utf8ToWide(folder / "Album").c_str(), utf8ToWide(folder / "Renamed").c_str()));
        CHECK(deliveries.waitFor(folder / "Renamed"));
        CHECK(deliveries.waitFor(folder / "New"));
        got = deliveries.taken();
        CHECK(got.count(folder / "Album") == 1);

        // Hidden entries are never delivered.
        CHECK(writeFile(folder / ".hidden.mp3", "x"));
        CHECK(writeFile(folder / "marker2.mp3", "x"));
        CHECK(deliveries.waitFor(folder / "marker2.mp3"));
        CHECK(deliveries.taken().count(folder / ".hidden.mp3") == 0);

        // Watching nothing: the folder is let go.
        watcher->watch({});
        CHECK(writeFile(folder / "after.mp3", "x"));
        // Watched again, a change is delivered, and what came while it was
        // let go is not.
        watcher->watch({folder.path()});
        CHECK(writeFile(folder / "marker3.mp3", "x"));
        CHECK(deliveries.waitFor(folder / "marker3.mp3"));
        CHECK(deliveries.taken().count(folder / "after.mp3") == 0);
    }
    // The watcher is gone (its thread joined, not hung): nothing after it is delivered.
    CHECK(writeFile(folder / "late.mp3", "x"));
    CHECK(deliveries.taken().count(folder / "late.mp3") == 0);
}

} // namespace

int main()
{
    checkRegularFiles();
    checkFolderWatch();
    return check::result();
}
