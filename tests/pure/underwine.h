// Whether a Windows test runs under Wine, for the few checks of what Wine
// does not do as Windows does (each says what it leaves out).
#pragma once

#include <windows.h>

inline bool underWine()
{
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}
