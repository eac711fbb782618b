// The library's query functions timed end to end, as the screens call them:
// clause building, the bridge, the index library's threads, the reply
// decoded into records on the library's thread and handed to the UI thread.
//
//   query_bench RUNS [NAME]
// With NAME, only the functions whose line starts with it run (for profiling).
// QUERY_BENCH_ALL=1 also prints each run's time and page faults.
// The index is the one under $XDG_DATA_HOME/Vorlane (bench/queries/run.sh
// fills it). Prints one line per function: name, median ms, min ms, items.
#include "awaittask.h"

#include "library/libraryindex.h"
#include "library/queries.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

using testsupport::awaitTask;

namespace {
qsizetype itemCount(const GroupedList &list)
{
    qsizetype n = 0;
    for (const NamedGroup &group : list.groups)
        n += group.items.size();
    return n;
}

const char *onlyName = nullptr;

void measure(const char *name, int runs, const std::function<qsizetype()> &call)
{
    if (onlyName && std::strncmp(name, onlyName, std::strlen(onlyName)) != 0)
        return;
    call(); // warm: library loaded, statements prepared, pages cached
    std::vector<double> times;
    std::vector<long> faults;
    qsizetype items = 0;
    for (int i = 0; i < runs; ++i) {
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        QElapsedTimer timer;
        timer.start();
        items = call();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        getrusage(RUSAGE_SELF, &after);
        faults.push_back(after.ru_minflt - before.ru_minflt);
    }
    if (std::getenv("QUERY_BENCH_ALL")) { // every run: ms/page faults
        for (std::size_t i = 0; i < times.size(); ++i)
            std::printf(" %.1f/%ld", times[i], faults[i]);
        std::printf("\n");
    }
    std::sort(times.begin(), times.end());
    std::printf("%s\t%.2f\t%.2f\t%lld\n", name, times[times.size() / 2], times.front(), static_cast<long long>(items));
    std::fflush(stdout);
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    onlyName = argc > 2 ? argv[2] : nullptr;
    // Warmed by each function's first run, as in the application.
    LibraryIndex libraryIndex;
    LibraryIndex *index = &libraryIndex;
    std::printf("function\tmedian_ms\tmin_ms\titems\n");
    measure("RequestFilterTimeGroupList(qp) albums", runs,
            [index] { return itemCount(awaitTask(RequestFilterTimeGroupList(*index, QStringLiteral("qp")))); });
    measure("RequestFilterTimeGroupList(qq) films", runs,
            [index] { return itemCount(awaitTask(RequestFilterTimeGroupList(*index, QStringLiteral("qq")))); });
    measure("RequestExpandeGroupList(qp)", runs,
            [index] { return itemCount(awaitTask(RequestExpandeGroupList(*index, QStringLiteral("qp")))); });
    measure("RequestHistory history", runs,
            [index] { return itemCount(awaitTask(RequestHistory(*index, QStringLiteral("cx")))); });
    measure("SearchList(abc) rare", runs,
            [index] { return awaitTask(SearchList(*index, QStringLiteral("abc"))).size(); });
    measure("SearchList(river) common", runs,
            [index] { return awaitTask(SearchList(*index, QStringLiteral("river"))).size(); });
    measure("RequestGroupsOfGroup(a)", runs,
            [index] { return awaitTask(RequestGroupsOfGroup(*index, QStringLiteral("a"))).size(); });
    measure("RequestGroupDetail(a, b)", runs,
            [index] { return awaitTask(RequestGroupDetail(*index, QStringLiteral("a"), QStringLiteral("b"))).size(); });
    return 0;
}
