// The fuzz world (fuzz_world.h) run for a few seeds: a seeded random sequence
// of what users' machines do to a library, against the real index library,
// the model checked after every step. A failure prints the seed and the steps
// that led to it; replay with
//   VORLANE_FUZZ_SEEDS=<seed> VORLANE_FUZZ_STEPS=<steps> tst_index_fuzz
// (bench/identity-fuzz.sh runs many seeds, long).
//
// Runs with statfail_shim preloaded, as root, in a mount namespace of its own
// (without one the disks are plain folders, and said so).
#include "fuzz_world.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace identity;

class TestIndexFuzz : public QObject {
    Q_OBJECT

    QString noMounts_;

private slots:
    void initTestCase() {
        QVERIFY2(shim::loaded(), "run with LD_PRELOAD=libstatfail_shim.so (the CTest entry sets it)");
        noMounts_ = enterPrivateMountNamespace(); // before the library starts a thread
        if (!noMounts_.isEmpty())
            qWarning("no disks are mounted or unmounted: %s", qPrintable(noMounts_));
    }

    void seed_data() {
        QTest::addColumn<quint64>("seed");
        const QByteArray seeds = qEnvironmentVariableIsSet("VORLANE_FUZZ_SEEDS") ? qgetenv("VORLANE_FUZZ_SEEDS")
                                                                                  : QByteArray("1,2");
        for (const QByteArray &s : seeds.split(','))
            QTest::newRow(s.trimmed().constData()) << s.trimmed().toULongLong();
    }
    void seed() {
        QFETCH(quint64, seed);
        const int steps = qEnvironmentVariableIntValue("VORLANE_FUZZ_STEPS") > 0
                              ? qEnvironmentVariableIntValue("VORLANE_FUZZ_STEPS")
                              : 200;
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        FuzzWorld world(tmp.path(), seed, noMounts_.isEmpty());
        const QString started = world.start();
        QVERIFY2(started.isEmpty(), qPrintable(started));
        for (int n = 1; n <= steps; ++n) {
            const QString failure = world.step(n);
            if (failure.isEmpty())
                continue;
            qInfo().noquote() << u"seed %1, steps:\n  "_s.arg(seed) + world.log().join("\n  "_L1);
            QFAIL(qPrintable(u"seed %1, step %2: %3\n  replay: VORLANE_FUZZ_SEEDS=%1 VORLANE_FUZZ_STEPS=%2"_s.arg(seed)
                                 .arg(n)
                                 .arg(failure)));
        }
        qInfo("seed %llu: %d steps", seed, steps);
    }
};

QTEST_GUILESS_MAIN(TestIndexFuzz)
#include "tst_index_fuzz.moc"
