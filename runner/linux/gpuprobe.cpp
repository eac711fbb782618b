#include "rendererchoice.h"

#include <cstdlib>
#include <cstring>
#include <dirent.h>

namespace renderer {

// A DRM render node is what Mesa's hardware drivers draw through; without
// one, OpenGL falls back to the software rasteriser.
Machine probeMachine()
{
    if (const char *software = std::getenv("LIBGL_ALWAYS_SOFTWARE");
        software && *software && std::strcmp(software, "0") != 0 && std::strcmp(software, "false") != 0)
        return {false, "LIBGL_ALWAYS_SOFTWARE is set"};
    std::string node;
    if (DIR *dri = ::opendir("/dev/dri")) {
        while (const dirent *entry = ::readdir(dri)) {
            if (std::strncmp(entry->d_name, "renderD", 7) == 0) {
                node = std::string("/dev/dri/") + entry->d_name;
                break;
            }
        }
        ::closedir(dri);
    }
    if (node.empty())
        return {false, "no GPU render node in /dev/dri"};
    return {true, "render node " + node};
}

} // namespace renderer
