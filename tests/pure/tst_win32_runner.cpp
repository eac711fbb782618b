// The Windows runner's system side, run on Windows (here under Wine): the
// arguments as the system splits them, the theme value from the registry,
// and the executable's resources (this test links them in as the runner does).
#include "check.h"

#include "arguments.h"
#include "titlebartheme.h"

#include <windows.h>

#include <string>

namespace {

// Relative to HKEY_CURRENT_USER. The writes and the final delete in the theme check share it, so
// they act on the same value.
constexpr const wchar_t *kPersonalize = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

void checkArguments()
{
    // Each command line starts with the program's path, which is left out of the expected
    // arguments. In the backslash row the raw text c\\\"d becomes c\"d: before a quote each pair
    // of backslashes gives one, and the odd one left makes the quote literal. In "e\\" the pair
    // gives one backslash and the quote still closes the argument.
    const struct {
        const char *name;
        std::wstring commandLine;
        std::vector<std::string> arguments;
    } rows[] = {
        {"no arguments", L"Vorlane.exe", {}},
        {"a quoted program path and a quoted argument",
         L"\"C:\\Program Files\\Vorlane\\Vorlane.exe\" \"C:\\My Music\\a b.mp3\" second",
         {"C:\\My Music\\a b.mp3", "second"}},
        {"backslashes are literal but before a quote",
         L"x.exe a\\\\b c\\\\\\\"d \"e\\\\\" f",
         {"a\\\\b", "c\\\"d", "e\\", "f"}},
        {"an empty quoted argument", L"x.exe \"\" b", {"", "b"}},
        {"quotes inside an argument", L"x.exe C:\\My\" \"Music\\a.mp3", {"C:\\My Music\\a.mp3"}},
        {"a backslash before a quote makes it literal", L"x.exe C:\\\"My Music\"\\a.mp3",
         {"C:\"My", "Music\\a.mp3"}},
        {"not ASCII", L"x.exe \u00e9t\u00e9.mp3 \U0001F3B5", {"\xC3\xA9t\xC3\xA9.mp3", "\xF0\x9F\x8E\xB5"}},
        {"an unpaired surrogate", std::wstring(L"x.exe a") + wchar_t(0xD800) + L"b.mp3 next", {"", "next"}},
    };
    for (const auto &row : rows) {
        check::Case c(row.name);
        CHECK_EQ(winrunner::argumentsAsUtf8(row.commandLine.c_str()), row.arguments);
    }
}

// The size is in bytes and, for a string type, covers the terminator: sizeof L"0" is 4, two wide
// characters of 2 bytes. RegSetKeyValueW creates the key when it does not exist, so no set-up is
// needed.
void setThemeValue(DWORD type, const void *data, DWORD size)
{
    CHECK_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme", type, data, size),
             static_cast<LSTATUS>(ERROR_SUCCESS));
}

// The steps build on one value: each write replaces the type and data before it, and the delete
// needs a value to be there to succeed.
void checkThemeValue()
{
    const DWORD dark = 0, light = 1;
    setThemeValue(REG_DWORD, &dark, sizeof dark);
    CHECK_EQ(winrunner::readAppsUseLightTheme(), std::optional<std::uint32_t>(0));
    setThemeValue(REG_DWORD, &light, sizeof light);
    CHECK_EQ(winrunner::readAppsUseLightTheme(), std::optional<std::uint32_t>(1));
    // A value of another type cannot be read as the theme.
    setThemeValue(REG_SZ, L"0", sizeof L"0");
    CHECK_EQ(winrunner::readAppsUseLightTheme(), std::optional<std::uint32_t>());
    CHECK_EQ(::RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme"),
             static_cast<LSTATUS>(ERROR_SUCCESS));
    // An absent value reads the same as one of the wrong type: an empty optional, not 0, which
    // would mean dark.
    CHECK_EQ(winrunner::readAppsUseLightTheme(), std::optional<std::uint32_t>());
}

// Looks in the 040904b0 string table only, so a string stored under another language or code page
// comes back as "(missing)".
std::string versionText(const std::vector<unsigned char> &block, const wchar_t *name)
{
    void *value = nullptr;
    UINT length = 0;
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
    if (!::VerQueryValueW(block.data(), query.c_str(), &value, &length) || length == 0)
        return "(missing)";
    // The length counts the terminating null, hence the minus one; the zero test above keeps that
    // from wrapping round. The value points into the block, so the text is copied out.
    const std::wstring text(static_cast<const wchar_t *>(value), length - 1);
    return std::string(text.begin(), text.end()); // ASCII here
}

// A null module means the running executable. A resource that is not found gives an empty string,
// which makes the searches in it fail.
std::string resourceText(LPCWSTR name, LPCWSTR type)
{
    HRSRC found = ::FindResourceW(nullptr, name, type);
    if (!found)
        return {};
    HGLOBAL loaded = ::LoadResource(nullptr, found);
    const auto *bytes = static_cast<const char *>(::LockResource(loaded));
    // Resource data carries no terminator, so its length comes from SizeofResource. The memory
    // belongs to the module and is not freed here.
    return bytes ? std::string(bytes, ::SizeofResource(nullptr, found)) : std::string();
}

void checkResources()
{
    wchar_t self[MAX_PATH];
    CHECK(::GetModuleFileNameW(nullptr, self, MAX_PATH) > 0);
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(self, &ignored);
    CHECK(size > 0);
    std::vector<unsigned char> block(size);
    CHECK(::GetFileVersionInfoW(self, 0, size, block.data()));
    CHECK_EQ(versionText(block, L"ProductName"), std::string("Vorlane"));
    CHECK_EQ(versionText(block, L"FileDescription"), std::string("Vorlane"));
    CHECK_EQ(versionText(block, L"OriginalFilename"), std::string("Vorlane.exe"));
    CHECK_EQ(versionText(block, L"ProductVersion"), std::string("0.6.3"));
    CHECK_EQ(versionText(block, L"FileVersion"), std::string("0.6.3.0"));
    CHECK(versionText(block, L"CompanyName") != "(missing)");
    CHECK(versionText(block, L"LegalCopyright") != "(missing)");
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    CHECK(::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void **>(&fixed), &length));
    if (fixed) {
        // MAKELONG takes the low word first: (6, 0) is 0.6 and (0, 3) below is 3.0, together
        // 0.6.3.0. A version change must touch these and both version strings above.
        CHECK_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(MAKELONG(6, 0)));
        CHECK_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(MAKELONG(0, 3)));
        CHECK_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
        CHECK_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    }

    // The icon the window and the shell use, decoded at the sizes a window asks for.
    CHECK(::FindResourceW(nullptr, MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */) != nullptr);
    for (int size : {16, 32, 256}) {
        check::Case c("icon of " + std::to_string(size));
        const HANDLE icon = ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101), IMAGE_ICON, size, size, 0);
        CHECK(icon != nullptr);
        // Zeroed so that after a failed load both bitmap handles are null and the clean-up below
        // skips them.
        ICONINFO info{};
        CHECK(icon && ::GetIconInfo(static_cast<HICON>(icon), &info));
        BITMAP bitmap{};
        if (info.hbmColor && ::GetObjectW(info.hbmColor, sizeof bitmap, &bitmap))
            CHECK_EQ(bitmap.bmWidth, static_cast<LONG>(size));
        // GetIconInfo hands out copies of both bitmaps, which the caller must delete apart from
        // the icon itself.
        if (info.hbmColor)
            ::DeleteObject(info.hbmColor);
        if (info.hbmMask)
            ::DeleteObject(info.hbmMask);
        if (icon)
            ::DestroyIcon(static_cast<HICON>(icon));
    }

    // The manifest: no elevation, per-monitor DPI, the systems it is for.
    const std::string manifest = resourceText(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24) /* RT_MANIFEST */);
    // A search of the raw bytes, so quoting, letter case and spacing in the manifest must match
    // exactly.
    CHECK(manifest.find("level=\"asInvoker\"") != std::string::npos);
    CHECK(manifest.find("PerMonitorV2") != std::string::npos);
    for (const char *system : {"35138b9a-5d96-4fbd-8e2d-a2440225f93a", "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38",
                               "1f676c76-80e1-4239-95bb-83d0f6d0da78", "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"}) {
        check::Case c(system);
        CHECK(manifest.find(system) != std::string::npos);
    }
}

} // namespace

int main()
{
    checkArguments();
    checkThemeValue();
    checkResources();
    return check::result();
}
