// The command-line arguments as the application takes them: UTF-8 texts,
// without the program path.
#pragma once

#include <string>
#include <vector>

namespace winrunner {

// The arguments of `commandLine`, split by the system's rules
// (CommandLineToArgvW: quotes group, backslashes escape only before a
// quote), the first (the program) left out, each converted by
// vorlane::utf16ToUtf8 (an argument that is not valid UTF-16 becomes "").
// Empty when the line cannot be split.
std::vector<std::string> argumentsAsUtf8(const wchar_t *commandLine);

// The same for this process's own command line.
std::vector<std::string> argumentsAsUtf8();

}
