// A fresh folder under the temporary folder, for the Windows tests; removed
// with what it holds.
#pragma once

#include "path_text.h"
#include "utf16_text.h"

#include <windows.h>

#include <string>

// Fixes one normalised UTF-8 path at construction and creates the folder there, hands out paths
// below it, and empties and removes it on destruction. What a test still needs must not outlive
// the object.
class TempFolder {
public:
    explicit TempFolder(const char *tag)
    {
        wchar_t base[MAX_PATH];
        ::GetTempPathW(MAX_PATH, base);
        // GetTempPathW ends its text with a backslash, so the join doubles it and the normal form
        // folds the two into one. The process id keeps runs at the same time apart; within one
        // process the tag must differ.
        path_ = vorlane::windowsNormalPath(vorlane::wideToUtf8(base) + "\\vorlane-test-" + std::string(tag) + "-" +
                                           std::to_string(::GetCurrentProcessId()));
        ::CreateDirectoryW(vorlane::utf8ToWide(path_).c_str(), nullptr);
    }
    ~TempFolder() { removeTree(path_); }
    const std::string &path() const { return path_; }
    std::string operator/(const std::string &name) const { return path_ + "\\" + name; }

private:
    static void removeTree(const std::string &folder)
    {
        WIN32_FIND_DATAW entry;
        HANDLE find = ::FindFirstFileW(vorlane::utf8ToWide(folder + "\\*").c_str(), &entry);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::string name = vorlane::wideToUtf8(entry.cFileName);
                // Every listing holds these two; following them would recurse into the same folder
                // or its parent.
                if (name == "." || name == "..")
                    continue;
                const std::string path = folder + "\\" + name;
                if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    removeTree(path);
                else
                    ::DeleteFileW(vorlane::utf8ToWide(path).c_str());
            } while (::FindNextFileW(find, &entry));
            ::FindClose(find);
        }
        ::RemoveDirectoryW(vorlane::utf8ToWide(folder).c_str());
    }
    std::string path_;
};

