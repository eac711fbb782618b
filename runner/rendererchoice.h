// Which renderer draws the window: Qt Quick's OpenGL renderer (`gpu`) or
// its software scene graph (`software`), chosen once before the first
// window. Software draws only what changed and needs no OpenGL; on a
// machine without a usable GPU (a virtual machine, a remote desktop, a thin
// client) OpenGL would go through a software rasteriser and cost far more.
//
// What decides, first to last: the command line's --renderer=auto|gpu|software,
// the VORLANE_RENDERER variable (the same values), Qt's own QT_QUICK_BACKEND
// ("software" for software, any other value for the GPU), and for `auto`
// the machine: software when no GPU can be used (probeMachine). Plain C++:
// the same rules on every platform; only the probe differs.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace renderer {

enum class Kind { Gpu, Software };

struct Machine {
    bool gpu = true;
    std::string why; // what the probe found, for the start-up timeline
};

struct Choice {
    Kind kind = Kind::Gpu;
    std::string why;
};

// Removes every --renderer=VALUE from `arguments` (they are not files) and
// returns the last value, "" without one.
std::string takeOption(std::vector<std::string> &arguments);

// The choice from the option, VORLANE_RENDERER and QT_QUICK_BACKEND (each ""
// when not given); `probe` is asked only when the machine decides. An
// unknown value counts as `auto` and says so.
Choice choose(const std::string &option, const std::string &variable, const std::string &qtBackend,
              const std::function<Machine()> &probe);

// Whether this machine has a GPU the window can use, told without making an
// OpenGL context (Linux: a DRM render node, Mesa not told to draw in
// software; Windows: an adapter that is not the Basic Render Driver).
Machine probeMachine();

// "software" or "gpu".
const char *name(Kind kind);

} // namespace renderer
