// The one spelling of a path the index keeps (index/src/path_text.h): every
// way of naming one file gives one text, so one row; and the device names
// Windows keeps for itself.
#include "check.h"

#include "path_text.h"
#include "value.h"

namespace {

// The spelling, or "error" when the path is refused.
std::string windowsForm(const std::string &text)
{
    try {
        return vorlane::windowsNormalPath(text);
    } catch (const vorlane::Failure &failure) {
        return failure.code() == "bad_argument" ? "error" : "other failure";
    }
}

std::string posixForm(const std::string &text)
{
    try {
        return vorlane::posixNormalPath(text);
    } catch (const vorlane::Failure &failure) {
        return failure.code() == "bad_argument" ? "error" : "other failure";
    }
}

} // namespace

int main()
{
    // Names of one file on Windows: one text.
    for (const char *name : {"C:/Music/a.mp3", "c:\\Music\\.\\a.mp3", "C:\\Music\\x\\..\\a.mp3", "C:\\Music\\\\a.mp3",
                             "C:\\Music/a.mp3", "\\\\?\\C:\\Music\\a.mp3", "\\\\?\\c:\\Music\\a.mp3",
                             "\\\\.\\C:\\Music\\a.mp3", "C:\\..\\Music\\a.mp3"}) {
        check::Case c(name);
        CHECK_EQ(windowsForm(name), std::string("C:\\Music\\a.mp3"));
    }
    // Shares, roots, and what is not an absolute path.
    const std::pair<const char *, const char *> windowsRows[] = {
        {"\\\\server\\share\\Music\\a.mp3", "\\\\server\\share\\Music\\a.mp3"},
        {"//server/share/Music/../a.mp3", "\\\\server\\share\\a.mp3"},
        {"\\\\?\\UNC\\server\\share\\Music\\a.mp3", "\\\\server\\share\\Music\\a.mp3"},
        {"\\\\server\\share\\..\\..\\a.mp3", "\\\\server\\share\\a.mp3"}, // never above the share
        {"\\\\server\\share\\", "\\\\server\\share"},
        {"C:\\", "C:\\"},
        {"d:/", "D:\\"},
        {"C:\\Music\\", "C:\\Music"},
        {"C:\\Music\\..", "C:\\"},
        {"C:\\Música\\Ünïcode.flac", "C:\\Música\\Ünïcode.flac"}, // names keep their case and letters
        {"", "error"},
        {"Music\\a.mp3", "error"},  // relative
        {"C:Music\\a.mp3", "error"}, // relative to the drive's current folder
        {"C:", "error"},
        {"\\Music\\a.mp3", "error"}, // relative to the current drive
        {"\\\\server", "error"},     // a server without a share
        {"\\\\server\\..\\x", "error"},
        {"\\\\?\\Volume{0b1c}\\a.mp3", "error"},
        {"\\\\.\\pipe\\x", "error"},
        {"\\\\.\\UNC\\server\\share", "error"},
    };
    for (const auto &[text, expected] : windowsRows) {
        check::Case c(text);
        CHECK_EQ(windowsForm(text), std::string(expected));
    }

    // What is absolute on Windows, so never joined to a folder.
    for (const char *name : {"C:\\a.mp3", "c:/a.mp3", "\\\\server\\share\\a.mp3", "//server/share/a.mp3",
                             "\\\\?\\C:\\a.mp3"}) {
        check::Case c(name);
        CHECK(vorlane::isAbsoluteWindowsPath(name));
    }
    for (const char *name : {"a.mp3", "Music\\a.mp3", "C:a.mp3", "\\Music\\a.mp3", "/Music/a.mp3", ""}) {
        check::Case c(name);
        CHECK(!vorlane::isAbsoluteWindowsPath(name));
    }

    // POSIX names of one file: one text.
    for (const char *name : {"/Music/a.mp3", "/Music/./a.mp3", "/Music/x/../a.mp3", "//Music//a.mp3/"}) {
        check::Case c(name);
        CHECK_EQ(posixForm(name), std::string("/Music/a.mp3"));
    }
    CHECK_EQ(posixForm("/"), std::string("/"));
    CHECK_EQ(posixForm("Music/a.mp3"), std::string("error"));
    CHECK_EQ(posixForm("C:\\Music\\a.mp3"), std::string("error"));

    // Below a folder: a name must follow the separator; a root holds all.
    const struct {
        const char *path, *folder;
        char separator;
        bool inside;
    } insideRows[] = {
        {"C:\\Music\\a.mp3", "C:\\Music", '\\', true},
        {"C:\\Music\\x\\a.mp3", "C:\\Music", '\\', true},
        {"C:\\Musical\\a.mp3", "C:\\Music", '\\', false},
        {"C:\\Music", "C:\\Music", '\\', false},
        {"C:\\a.mp3", "C:\\", '\\', true},
        {"D:\\a.mp3", "C:\\", '\\', false},
        {"\\\\server\\share\\a.mp3", "\\\\server\\share", '\\', true},
        {"\\\\server\\shared\\a.mp3", "\\\\server\\share", '\\', false},
        {"/Music/a.mp3", "/Music", '/', true},
        {"/Musical/a.mp3", "/Music", '/', false},
        {"/a.mp3", "/", '/', true},
        {"/", "/", '/', false},
    };
    for (const auto &row : insideRows) {
        check::Case c(std::string(row.path) + " in " + row.folder);
        CHECK_EQ(vorlane::isInside(row.path, row.folder, row.separator), row.inside);
    }

    // Device names, with or without an extension, in a folder or not: not
    // a file of anyone's.
    for (const char *name : {"NUL", "nul.mp3", "C:\\Music\\CON.flac", "C:/Music/aux", "PRN.txt.mp3", "Com1.mp3",
                             "COM9", "lpt0.ogg", "LPT3 .wav", "COM\xC2\xB9.mp3", "conin$", "CONOUT$.mp3"}) {
        check::Case c(name);
        CHECK(vorlane::isWindowsDeviceName(name));
    }
    for (const char *name : {"C:\\Music\\a.mp3", "null.mp3", "CONSOLE.mp3", "COM10.mp3", "LPT.mp3", "COMA.mp3",
                             "my nul.mp3", "C:\\NUL\\song.mp3", "\xC2\xB9" "COM.mp3", ""}) {
        check::Case c(name);
        CHECK(!vorlane::isWindowsDeviceName(name));
    }
    return check::result();
}
