// Which renderer draws the window (runner/rendererchoice.h): the command
// line over the environment over Qt's own variable over the machine, and
// the renderer option taken out of the arguments the application gets.
#include "check.h"

#include "rendererchoice.h"

using renderer::Kind;

// Runs a table of settings through renderer::choose with two fake machine probes that count their
// calls, so each row checks both the kind chosen and whether the machine was asked. Separate
// blocks then check the reason given for an unknown value and how takeOption edits the argument
// list in place.
int main()
{
    // Both probes share this counter by reference, so it must go back to 0 before each row.
    int probes = 0;
    const auto noGpu = [&probes] {
        ++probes;
        return renderer::Machine{false, "no GPU render node"};
    };
    const auto gpu = [&probes] {
        ++probes;
        return renderer::Machine{true, "render node /dev/dri/renderD128"};
    };
    const struct {
        const char *name;
        std::string option, variable, qtBackend;
        // Picks the probe. Some rows set it against the expected kind, so that a choice wrongly
        // taken from the machine shows.
        bool machineHasGpu;
        Kind kind;
        bool probed;
    } rows[] = {
        {"nothing said, no GPU: software", "", "", "", false, Kind::Software, true},
        {"nothing said, a GPU: gpu", "", "", "", true, Kind::Gpu, true},
        {"the option over the machine", "gpu", "", "", false, Kind::Gpu, false},
        {"the option over the variable", "software", "gpu", "", true, Kind::Software, false},
        {"the variable over Qt's", "", "gpu", "software", false, Kind::Gpu, false},
        {"Qt's software backend", "", "", "software", true, Kind::Software, false},
        {"Qt's other backends draw on the GPU", "", "", "rhi", false, Kind::Gpu, false},
        {"auto asks the machine, whatever Qt's says", "auto", "", "software", true, Kind::Gpu, true},
        {"an unknown value is auto", "fast", "", "", false, Kind::Software, true},
    };
    for (const auto &row : rows) {
        check::Case c(row.name);
        probes = 0;
        const renderer::Choice choice =
            row.machineHasGpu ? renderer::choose(row.option, row.variable, row.qtBackend, gpu)
                              : renderer::choose(row.option, row.variable, row.qtBackend, noGpu);
        // Compared by name because an enum would print as a bare number in a failure.
        CHECK_EQ(std::string(renderer::name(choice.kind)), std::string(renderer::name(row.kind)));
        CHECK_EQ(probes, row.probed ? 1 : 0);
        CHECK(!choice.why.empty());
    }
    {
        check::Case c("an unknown value says so");
        CHECK(renderer::choose("fast", "", "", noGpu).why.find("fast") != std::string::npos);
    }
    {
        check::Case c("the option leaves the arguments; the last one counts");
        // Both options go and the later one wins, which leaves only the path.
        std::vector<std::string> arguments{"--renderer=gpu", "/m/a.mp3", "--renderer=software"};
        CHECK_EQ(renderer::takeOption(arguments), std::string("software"));
        CHECK_EQ(arguments, std::vector<std::string>{"/m/a.mp3"});
        // The option's text inside a path is part of a file name, so the argument stays.
        std::vector<std::string> none{"/m/--renderer=x.mp3"};
        CHECK_EQ(renderer::takeOption(none), std::string());
        CHECK_EQ(none.size(), std::size_t(1));
    }
    return check::result();
}
