// A file keeps who it is -- its row's id, its opened mark and its lyric link
// -- when it moves or its tags change, however the library learns of it: in
// one watch batch (held together by the stat shim, as a tagger's writes come
// within the watcher's gathering time), in the next walk after a change made
// while the library was not loaded, or by opening the file by its new path
// before that walk. A different file never takes an id that was another's,
// even when it has the same size and modification time.
//
// Runs with statfail_shim preloaded (its watch hold); every situation starts
// from identity::ThreeSongs.
#include "identity_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace identity;

namespace {

enum class How { Watched, WhileClosedThenWalk, WhileClosedThenOpened };

} // namespace

Q_DECLARE_METATYPE(How)

class TestIndexIdentity : public QObject {
    Q_OBJECT

    QTemporaryDir tmp_;
    QByteArray flac_;
    int situations_ = 0;

    static bool rename(const QString &from, const QString &to) {
        QDir().mkpath(QFileInfo(to).path());
        return ::rename(from.toLocal8Bit().constData(), to.toLocal8Bit().constData()) == 0;
    }

private slots:
    void initTestCase() {
        QVERIFY(tmp_.isValid());
        QVERIFY2(shim::loaded(), "run with LD_PRELOAD=libstatfail_shim.so (the CTest entry sets it)");
        const QString flac = tmp_.path() + "/tone.flac"_L1;
        QVERIFY(makeFlac(flac, 523, u"B"_s));
        flac_ = readFile(flac);
        QVERIFY(!retitledFlac(flac_, u"B"_s).isEmpty());
    }

    void cleanup() { shim::clear(); }

    void keepsWhoItIs_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<How>("how");
        QTest::addColumn<QStringList>("expected"); // ThreeSongs::state() after
        const QString a = u"music/A/a.mp3=a"_s, b = u"music/A/b.flac=b linked"_s, c = u"music/B/c.mp3=c opened"_s;
        const auto row = [](const char *name, const QString &change, How how, const QStringList &expected) {
            QTest::newRow(name) << change << how << expected;
        };
        for (How how : {How::Watched, How::WhileClosedThenWalk, How::WhileClosedThenOpened}) {
            const char *when = how == How::Watched ? "watched" : how == How::WhileClosedThenWalk ? "closed, walked"
                                                                                                  : "closed, opened";
            const QString renamed = u"music/B/c (live).mp3=c opened"_s;
            row(qPrintable(u"renamed, %1"_s.arg(when)), u"rename"_s, how, {a, b, renamed});
            row(qPrintable(u"moved to another album, %1"_s.arg(when)), u"move within"_s, how,
                {a, b, u"music/A/c.mp3=c opened"_s});
            row(qPrintable(u"retagged in place and renamed, %1"_s.arg(when)), u"retag in place, rename"_s, how,
                {a, b, renamed});
            row(qPrintable(u"retagged through a temporary and renamed, %1"_s.arg(when)),
                u"retag through temporary, rename"_s, how, {a, b, renamed});
            row(qPrintable(u"APE and ID3v1 tags added, renamed, %1"_s.arg(when)), u"add tags, rename"_s, how,
                {a, b, renamed});
            const QString flac = how == How::WhileClosedThenOpened ? u"music/A/b (2020).flac=b opened linked"_s
                                                                   : u"music/A/b (2020).flac=b linked"_s;
            row(qPrintable(u"FLAC retagged through a temporary and renamed, %1"_s.arg(when)),
                u"retag flac, rename"_s, how, {a, flac, c});
            // A different song of the same size and time in place of a
            // deleted one is a new file: no mark, no link, a new id.
            const QStringList lookalike = how == How::WhileClosedThenOpened
                                              // opening it proves nothing of c
                                              ? QStringList{a, b, c, u"music/B/d.mp3=new opened"_s}
                                              : QStringList{a, b, u"music/B/d.mp3=new"_s, u"gone c"_s};
            row(qPrintable(u"deleted, a lookalike added, %1"_s.arg(when)), u"lookalike"_s, how, lookalike);
        }
        // Between library folders: the move and the copy are one batch.
        row("moved to the other library folder, watched", u"move between"_s, How::Watched,
            {a, b, u"other/c.mp3=c opened"_s});
        row("copied to the other library folder, the original deleted, watched", u"copy between, delete"_s,
            How::Watched, {a, b, u"other/c.mp3=c opened"_s});
        row("copied to the other library folder and kept, watched", u"copy between"_s, How::Watched,
            {a, b, c, u"other/c.mp3=new"_s});
        row("retagged in place, watched", u"retag in place"_s, How::Watched, {a, b, c});
    }
    void keepsWhoItIs() {
        QFETCH(QString, change);
        QFETCH(How, how);
        QFETCH(QStringList, expected);
        ThreeSongs s(tmp_.path() + u"/s%1"_s.arg(++situations_), flac_);
        QVERIFY(s.start());
        std::unique_ptr<shim::HeldWatch> held;
        if (how == How::Watched) {
            QVERIFY(s.watch());
            held = std::make_unique<shim::HeldWatch>(s.other + "/poke.txt"_L1);
            QVERIFY2(held->isHeld(), "the folder watcher was not held");
        } else {
            s.unload();
        }

        const QString c = s.path(u"music/B/c.mp3"_s), renamed = s.path(u"music/B/c (live).mp3"_s);
        QString opened = renamed; // the path opened by its new name
        Mp3 retagged = s.c;
        retagged.title = u"C (live, 2021 remaster)"_s;
        if (change == u"rename") {
            QVERIFY(rename(c, renamed));
        } else if (change == u"move within") {
            QVERIFY(rename(c, opened = s.path(u"music/A/c.mp3"_s)));
        } else if (change == u"retag in place, rename") {
            QVERIFY(writeFile(c, retagged.bytes()));
            QVERIFY(rename(c, renamed));
        } else if (change == u"retag through temporary, rename") {
            QVERIFY(replaceThroughTemporary(c, retagged.bytes()));
            QVERIFY(rename(c, renamed));
        } else if (change == u"add tags, rename") {
            retagged.ape = retagged.id3v1 = true;
            QVERIFY(writeFile(c, retagged.bytes()));
            QVERIFY(rename(c, renamed));
        } else if (change == u"retag flac, rename") {
            const QString b = s.path(u"music/A/b.flac"_s);
            QVERIFY(replaceThroughTemporary(b, retitledFlac(s.b, u"B (2020 remaster)"_s)));
            QVERIFY(rename(b, opened = s.path(u"music/A/b (2020).flac"_s)));
        } else if (change == u"lookalike") {
            Mp3 other = s.c;
            other.stamp = 999;
            QCOMPARE(other.bytes().size(), s.c.bytes().size());
            const QString d = s.path(u"music/B/d.mp3"_s);
            QVERIFY(writeFile(d, other.bytes()));
            QVERIFY(copyModificationTime(c, d));
            QVERIFY(QFile::remove(c));
            opened = d;
        } else if (change == u"move between") {
            QVERIFY(rename(c, s.path(u"other/c.mp3"_s)));
        } else if (change.startsWith(u"copy between")) {
            QVERIFY(QFile::copy(c, s.path(u"other/c.mp3"_s)));
            if (change.endsWith(u"delete"))
                QVERIFY(QFile::remove(c));
        } else if (change == u"retag in place") {
            QVERIFY(writeFile(c, retagged.bytes()));
        } else {
            QFAIL("unknown change");
        }

        switch (how) {
        case How::Watched:
            held->release();
            QVERIFY(s.settle());
            break;
        case How::WhileClosedThenWalk:
            QVERIFY(s.load());
            QVERIFY(s.walk());
            break;
        case How::WhileClosedThenOpened: {
            QVERIFY(s.load());
            Reply r = s.lib->markAndGet(s.data, opened, kBound);
            QVERIFY2(r.ok, qPrintable(r.describe()));
            break;
        }
        }
        QVERIFY2(differs(s.state(), expected).isEmpty(), qPrintable(differs(s.state(), expected)));
        // A walk after changes nothing more, but for a file it proves gone.
        QVERIFY(s.walk());
        if (change == u"lookalike" && how == How::WhileClosedThenOpened)
            expected = {u"music/A/a.mp3=a"_s, u"music/A/b.flac=b linked"_s, u"music/B/d.mp3=new opened"_s, u"gone c"_s};
        QVERIFY2(differs(s.state(), expected).isEmpty(), qPrintable(differs(s.state(), expected)));
    }
};

QTEST_GUILESS_MAIN(TestIndexIdentity)
#include "tst_index_identity.moc"
