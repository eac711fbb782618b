/*
 * Settles the renderer as a pure decision over strings and a probe. takeOption pulls the option's
 * value out of the arguments; choose weighs it against the two variables and calls the probe only
 * if none of them decides. Each choice carries its reason as text.
 */
#include "rendererchoice.h"

namespace renderer {
namespace {

constexpr const char *kOption = "--renderer=";

enum class Asked { Auto, Gpu, Software, Unknown };

Asked parse(const std::string &value)
{
    if (value == "auto")
        return Asked::Auto;
    if (value == "gpu")
        return Asked::Gpu;
    if (value == "software")
        return Asked::Software;
    return Asked::Unknown;
}

} // namespace

const char *name(Kind kind)
{
    return kind == Kind::Software ? "software" : "gpu";
}

std::string takeOption(std::vector<std::string> &arguments)
{
    std::string value;
    const std::string prefix = kOption;
    for (auto it = arguments.begin(); it != arguments.end();) {
        // Looks at the first 11 characters only, so a bare --renderer without the equals sign
        // stays in the list.
        if (it->compare(0, prefix.size(), prefix) == 0) {
            value = it->substr(prefix.size());
            it = arguments.erase(it);
        } else {
            ++it;
        }
    }
    return value;
}

Choice choose(const std::string &option, const std::string &variable, const std::string &qtBackend,
              const std::function<Machine()> &probe)
{
    std::string note;
    const struct {
        const std::string &value;
        const char *source;
    } asked[] = {{option, "--renderer"}, {variable, "VORLANE_RENDERER"}};
    for (const auto &a : asked) {
        if (a.value.empty())
            continue;
        switch (parse(a.value)) {
        case Asked::Gpu:
            return {Kind::Gpu, std::string(a.source) + "=gpu"};
        case Asked::Software:
            return {Kind::Software, std::string(a.source) + "=software"};
        case Asked::Auto:
            break;
        case Asked::Unknown:
            // An unknown value does not fall through to the next source: --renderer=fast leaves
            // this note, skips VORLANE_RENDERER and ends in the machine's answer.
            note = std::string(a.source) + "=" + a.value + " is not auto, gpu or software; ";
            break;
        }
        break; // the first one given decides, auto included
    }
    // Qt's variable counts only when neither of the others was given; --renderer=auto with
    // QT_QUICK_BACKEND=software still asks the machine.
    if (note.empty() && option.empty() && variable.empty() && !qtBackend.empty()) {
        if (qtBackend == "software")
            return {Kind::Software, "QT_QUICK_BACKEND=software"};
        return {Kind::Gpu, "QT_QUICK_BACKEND=" + qtBackend};
    }
    // An empty probe gives the default Machine, which has a GPU.
    const Machine machine = probe ? probe() : Machine{};
    return {machine.gpu ? Kind::Gpu : Kind::Software, note + "auto: " + machine.why};
}

} // namespace renderer
