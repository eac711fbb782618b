/*
 * Splits a Windows command line into UTF-8 arguments.
 */
#include "arguments.h"

#include "utf16_text.h"

#include <windows.h>
#include <shellapi.h>

namespace winrunner {

std::vector<std::string> argumentsAsUtf8(const wchar_t *commandLine)
{
    int count = 0;
    // The array and its strings are one allocation, so a single LocalFree releases them, after the
    // copies are made.
    wchar_t **arguments = ::CommandLineToArgvW(commandLine, &count);
    if (!arguments)
        return {};
    std::vector<std::string> out;
    for (int i = 1; i < count; ++i)
        out.push_back(vorlane::wideToUtf8(arguments[i]));
    ::LocalFree(arguments);
    return out;
}

std::vector<std::string> argumentsAsUtf8()
{
    return argumentsAsUtf8(::GetCommandLineW());
}

}
