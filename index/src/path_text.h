// The one spelling of a path that the index stores and compares, so that a
// file has one row however it was named: absolute and lexically normal,
// without trailing separators (but a root's own). Links are not resolved:
// the application compares path texts, and the walk does not follow links
// to folders.
//
// POSIX: "/a//b", "/a/./b" and "/a/c/../b" are all "/a/b".
// Windows: "\" between names ("/" is read as one); a drive path "C:\..."
// with the letter in upper case ("c:/a" is "C:\a", the drive's root
// "C:\"); a share "\\server\share\..." (its root "\\server\share"); either
// behind the prefix "\\?\" (or "\\.\" before a drive), which is dropped
// ("\\?\C:\a" is "C:\a", "\\?\UNC\server\share\a" is "\\server\share\a").
// "." and ".." are resolved and never climb above the root. The case of the
// names is kept.
//
// Both spellings are plain text functions, compiled and tested on every
// platform; normalPath and isInside use this platform's.
//
// Thread: any.
#pragma once

#include <string>
#include <string_view>

namespace vorlane {

// The separator of this platform's normal paths.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// True when `text` names a path from a root of its own, in this
// platform's spelling (POSIX: "/..."; Windows: "C:\..." or "\\...", either
// separator), so it is not to be joined to a folder.
bool isAbsolutePath(std::string_view text);
bool isAbsoluteWindowsPath(std::string_view text);

// The normal spelling of an absolute path on this platform. Throws
// Failure("bad_argument") for an empty or relative path (on Windows also a
// path relative to a drive's current folder, "C:a", or to the current
// drive, "\a", and a device path other than a drive's): the application
// makes paths absolute before it calls.
std::string normalPath(const std::string &text);
std::string posixNormalPath(const std::string &text);
std::string windowsNormalPath(const std::string &text);

// True when the normal path `path` lies below the normal folder `folder`.
bool isInside(const std::string &path, const std::string &folder);
// The same for normal paths whose names are parted by `separator`.
bool isInside(const std::string &path, const std::string &folder, char separator);

// True when the last name of `path` names a device on Windows (CON, PRN,
// AUX, NUL, COM0 to COM9, LPT0 to LPT9, also with a superscript 1, 2 or 3,
// CONIN$ and CONOUT$), in any case and whatever follows a dot: "nul.mp3"
// and "Com1 .flac" open the device, not a file, on most Windows versions.
bool isWindowsDeviceName(std::string_view path);

} // namespace vorlane
