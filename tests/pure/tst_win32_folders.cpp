// The user's folders and the quick listing on Windows
// (index/src/folders.cpp), here under Wine: the known folders and the
// per-user data folder; a listing with wide names, hidden entries, links
// and the depth limit.
#include "check.h"

#include "folders.h"
#include "path_text.h"
#include "tempfolder.h"
#include "utf16_text.h"

#include <windows.h>

#include <string_view>

using vorlane::utf8ToWide;

namespace {

const vorlane::Array &arrayOf(const vorlane::Value &value)
{
    return std::get<vorlane::Array>(value.v);
}

std::string textOf(const vorlane::Value &value)
{
    const auto *text = std::get_if<std::string>(&value.v);
    return text ? *text : std::string("(not a text)");
}

bool makeFolder(const std::string &path) { return ::CreateDirectoryW(utf8ToWide(path).c_str(), nullptr); }

bool makeFile(const std::string &path)
{
    HANDLE file = ::CreateFileW(utf8ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(file);
    return true;
}

std::string environment(const wchar_t *name)
{
    wchar_t value[MAX_PATH];
    const DWORD n = ::GetEnvironmentVariableW(name, value, MAX_PATH);
    return n > 0 && n < MAX_PATH ? vorlane::wideToUtf8(std::wstring(value, n)) : std::string();
}

void checkKnownFolders()
{
    const vorlane::Array folders = arrayOf(vorlane::listOfFolders());
    CHECK_EQ(folders.size(), std::size_t{4});
    if (folders.size() != 4)
        return;
    // Music, pictures, videos: absolute, each its own, named so in English
    // systems (Wine's are).
    const char *names[] = {"Music", "Pictures", "Videos"};
    for (int i = 0; i < 3; ++i) {
        const std::string folder = textOf(folders[static_cast<std::size_t>(i)]);
        check::Case c(folder);
        CHECK_EQ(vorlane::windowsNormalPath(folder), folder);
        CHECK(std::string_view(folder).ends_with(names[i]));
    }
    // The data base folder is the user's local application data.
    CHECK_EQ(textOf(folders[3]), environment(L"LOCALAPPDATA"));
    CHECK(!textOf(folders[3]).empty());
}

void checkListing()
{
    const TempFolder folder("list");
    const std::string &root = folder.path();
    const std::string album = root + "\\\xC3\x89t\xC3\xA9"; // a name beyond ASCII
    CHECK(makeFolder(album));
    CHECK(makeFolder(root + "\\.hidden"));
    CHECK(makeFolder(root + "\\Folder.mp3")); // a folder named like a song is walked, not listed
    CHECK(makeFolder(root + "\\1"));
    CHECK(makeFolder(root + "\\1\\2"));
    CHECK(makeFolder(root + "\\1\\2\\3"));
    CHECK(makeFolder(root + "\\1\\2\\3\\4"));
    for (const std::string &file : {root + "\\b.mp3", root + "\\a.flac", root + "\\notes.txt", root + "\\.secret.mp3",
                                    album + "\\01 \xC3\xA9t\xC3\xA9.ogg", root + "\\.hidden\\x.mp3",
                                    root + "\\Folder.mp3\\inside.mp4", root + "\\1\\2\\3\\three.mp3",
                                    root + "\\1\\2\\3\\4\\four.mp3"})
        CHECK(makeFile(file));

    // Each folder's files in name order, then its folders; three levels down at most.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {root + "\\a.flac", root},
        {root + "\\b.mp3", root},
        {root + "\\1\\2\\3\\three.mp3", root + "\\1\\2\\3"},
        {root + "\\Folder.mp3\\inside.mp4", root + "\\Folder.mp3"},
        {album + "\\01 \xC3\xA9t\xC3\xA9.ogg", album},
    };
    for (const std::string &asked : {root, root + "\\"}) {
        check::Case c("listing " + asked);
        const vorlane::Array items = arrayOf(vorlane::listOfGroups(asked));
        std::vector<std::pair<std::string, std::string>> listed;
        for (const vorlane::Value &item : items)
            listed.emplace_back(textOf(arrayOf(item).at(6)), textOf(arrayOf(item).at(7)));
        CHECK_EQ(listed.size(), expected.size());
        for (std::size_t i = 0; i < std::min(listed.size(), expected.size()); ++i) {
            CHECK_EQ(listed[i].first, expected[i].first);
            CHECK_EQ(listed[i].second, expected[i].second);
        }
        if (!items.empty()) {
            CHECK_EQ(textOf(arrayOf(items[0]).at(1)), std::string("a.flac")); // the title is the name
            CHECK_EQ(textOf(arrayOf(items[0]).at(2)), std::string("flac"));
        }
    }
    CHECK(arrayOf(vorlane::listOfGroups(root + "\\missing")).empty());
}

} // namespace

int main()
{
    checkKnownFolders();
    checkListing();
    return check::result();
}
