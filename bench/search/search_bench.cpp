// The search dialog in the real window, typing words letter by letter: the
// time from each key press to the frame that shows the newest text's
// results, and, beside it, the index's own time for the same texts
// (decoding included): the first page, which the dialog asks for as the
// text changes, and the whole list (SearchList).
//   search_bench RUNS WORD...
// The index is the one under $XDG_DATA_HOME/Vorlane (run.sh fills it).
// Prints, per figure: median ms, 95th percentile ms, samples; then, per
// text typed, the rows found and both medians.
#include "awaittask.h"
#include "itemtree.h"
#include "library/libraryindex.h"
#include "library/queries.h"
#include "screens/searchstate.h"
#include "shell/application.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

double percentile(std::vector<double> times, double p)
{
    std::sort(times.begin(), times.end());
    const auto at = std::size_t(std::clamp(p * double(times.size() - 1) + 0.5, 0.0, double(times.size() - 1)));
    return times[at];
}

void printFigure(const char *name, const std::vector<double> &times)
{
    std::printf("%-34s median %7.1f ms   p95 %7.1f ms   (%zu keystrokes)\n", name, percentile(times, 0.5),
                percentile(times, 0.95), times.size());
}

SearchState *searchState(QQuickWindow &window)
{
    for (QQuickItem *item : testsupport::itemsUnder(window.contentItem())) {
        if (auto *state = item->findChild<SearchState *>(QString(), Qt::FindDirectChildrenOnly))
            return state;
    }
    return nullptr;
}

// Sends one key and waits for the results of the text it makes, then for the
// frame that draws them (none comes when the list did not change).
double keystroke(QQuickWindow &window, SearchState &state, int key, Qt::KeyboardModifiers modifiers = {})
{
    QEventLoop loop;
    bool shown = false;
    QElapsedTimer timer;
    double at = 0;
    const auto onShown = QObject::connect(&state, &SearchState::shown, &loop, [&] {
        shown = true;
        at = double(timer.nsecsElapsed()) / 1e6;
        window.update();
    });
    const auto onFrame = QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, [&] {
        if (shown) {
            at = double(timer.nsecsElapsed()) / 1e6;
            loop.quit();
        }
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    timer.start();
    QTest::keyClick(&window, Qt::Key(key), modifiers);
    loop.exec();
    QObject::disconnect(onShown);
    QObject::disconnect(onFrame);
    return at;
}

}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: search_bench RUNS WORD...\n");
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    QStringList words;
    for (int i = 2; i < argc; ++i)
        words.append(QString::fromUtf8(argv[i]));

    Application root;
    auto *window = qobject_cast<QQuickWindow *>(root.buildMainWindow());
    window->resize(1280, 800);
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return 1;
    QTest::qWait(3000); // the home page settles

    // Per text typed: the rows found, the index's times and the drawn times.
    struct Text {
        qsizetype rows = 0;
        std::vector<double> page;
        std::vector<double> index;
        std::vector<double> drawn;
    };
    std::map<QString, Text> texts;

    // The index alone, every prefix of every word.
    LibraryIndex &index = *root.libraryIndex();
    // The pages first, then the whole lists: letting go of a whole list of
    // tens of thousands of rows takes long enough to weigh on whatever is
    // timed next.
    std::vector<double> pageTimes;
    std::vector<double> indexTimes;
    for (const bool whole : {false, true}) {
        for (int run = 0; run < runs; ++run) {
            for (const QString &word : words) {
                for (qsizetype n = 1; n <= word.size(); ++n) {
                    Text &text = texts[word.left(n)];
                    QElapsedTimer timer;
                    timer.start();
                    const QList<IDItem> found =
                        whole ? testsupport::awaitTask(SearchList(index, word.left(n)), 60000)
                              : testsupport::awaitTask(SearchPage(index, word.left(n), 0, SearchState::pageSize), 60000);
                    const double ms = double(timer.nsecsElapsed()) / 1e6;
                    (whole ? indexTimes : pageTimes).push_back(ms);
                    (whole ? text.index : text.page).push_back(ms);
                    if (whole)
                        text.rows = found.size();
                }
            }
        }
    }

    // The dialog: typed, then emptied with Backspace (not measured).
    QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
    QTest::qWait(500);
    SearchState *state = searchState(*window);
    if (!state) {
        std::fprintf(stderr, "the search dialog did not open\n");
        return 1;
    }
    std::vector<double> drawn;
    for (int run = 0; run < runs; ++run) {
        for (const QString &word : words) {
            for (qsizetype n = 0; n < word.size(); ++n) {
                drawn.push_back(keystroke(*window, *state, word.at(n).toUpper().unicode()));
                texts[word.left(n + 1)].drawn.push_back(drawn.back());
            }
            for (qsizetype n = 0; n < word.size(); ++n)
                QTest::keyClick(window, Qt::Key_Backspace);
            QTest::qWait(400);
        }
    }
    printFigure("keystroke to results drawn", drawn);
    printFigure("index alone, first page", pageTimes);
    printFigure("index alone, whole list", indexTimes);
    std::printf("medians per text:\n%-12s %8s %10s %10s %10s\n", "text", "rows", "page ms", "whole ms", "drawn ms");
    for (const auto &[text, figures] : texts)
        std::printf("%-12s %8lld %10.1f %10.1f %10.1f\n", qPrintable(text), qlonglong(figures.rows),
                    percentile(figures.page, 0.5), percentile(figures.index, 0.5),
                    figures.drawn.empty() ? 0.0 : percentile(figures.drawn, 0.5));
    return 0;
}
