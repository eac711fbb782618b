#include "path_text.h"

#include "value.h"

#include <filesystem>

namespace vorlane {

std::string normalPath(const std::string &text) {
    if (text.empty())
        throw Failure("bad_argument", "the path is empty");
    if (text.front() != '/')
        throw Failure("bad_argument", "the path is not absolute: " + text);
    std::string out = std::filesystem::path(text).lexically_normal().string();
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

bool isInside(const std::string &path, const std::string &folder) {
    if (folder == "/")
        return path.size() > 1 && path.front() == '/';
    return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

} // namespace vorlane
