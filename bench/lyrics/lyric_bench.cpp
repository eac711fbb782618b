// Reading a lyric file at the size limit (100,000 bytes of LRC): the median
// time of the parse alone and of the whole read (file, UTF-8 check, parse).
//   lyric_bench [RUNS]
#include "lyrics/lyric.h"
#include "lyrics/lyricfiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {
// Returns the upper middle of the sorted times: 21 runs give index 10, 4 runs give index 2. `runs`
// must be at least 1, or the list is empty when indexed.
double medianMs(int runs, const std::function<void()> &work)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        work();
        times.append(clock.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is no number; the clamp to 1 keeps medianMs supplied with a
    // sample.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 21;
    QByteArray text;
    for (int i = 0; text.size() < kLyricFileLimit - 64; ++i) {
        // The LL matters: as a 32-bit int the product would overflow from i = 1432.
        const qint64 t = 1500000LL * i;
        text += lrcTimeTag(t).toUtf8() + " Line " + QByteArray::number(i) + " of the song, with some words\n";
    }
    // Only cuts when the last line overshot the limit; a shorter text stays as it is.
    text.truncate(kLyricFileLimit);
    QTemporaryDir dir;
    const QString path = dir.filePath("big.lrc");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return 1;
    // Closing flushes QFile's buffer, so the timed reads by path find the whole text.
    file.close();

    // Decoded once out here, so the parse figure leaves out the UTF-8 conversion.
    const QString decoded = QString::fromUtf8(text);
    int lines = 0;
    const double parse = medianMs(runs, [&] { lines = int(Lyric::fromLRC(decoded).lines.size()); });
    const double read = medianMs(runs, [&] { lines = int(readLyricFile(path).lines.size()); });
    std::printf("lyric_parse_100000_bytes %.2f ms (%d lines, median of %d; target < 2 ms)\n", parse, lines, runs);
    std::printf("lyric_read_100000_bytes %.2f ms (file, UTF-8 check and parse)\n", read);
    return 0;
}
