// What the index keeps of each song's tags (title, artist, album, album
// artist, track, year, length) is what the files hold: a generated library of
// mp3 and flac songs (the shared corpus generator, whose manifest lists every
// file's tags) is indexed through the library and every kept field of every
// song is compared with the manifest. An index written before album artists
// were read (the artist stood in for them) is corrected by the next walk,
// keeping ids, opened marks and links.
#include "raw_index.h"
#include "utils_client.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// One line of the manifest (.corpus/tracks.tsv).
struct Track {
    QString path; // absolute
    QString format, title, artist, album, albumArtist, track, date;
    double seconds = 0;
};

// What the index holds for one file.
struct Kept {
    QString title, artist, album, albumArtist, date, length;
    qint64 track = 0;
    bool found = false;
};

Kept keptFor(Raw &raw, const QString &path) {
    Kept k;
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(raw.db, "SELECT Field3, Field9, Field7, Field8, Field6, Field5, Field4 FROM media WHERE FieldA = ?1",
                       -1, &st, nullptr);
    const QByteArray p = path.toUtf8();
    sqlite3_bind_text(st, 1, p.constData(), int(p.size()), SQLITE_TRANSIENT);
    auto text = [&](int col) { return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, col))); };
    if (sqlite3_step(st) == SQLITE_ROW) {
        k.found = true;
        k.title = text(0);
        k.artist = text(1);
        k.album = text(2);
        k.albumArtist = text(3);
        k.track = sqlite3_column_int64(st, 4);
        k.date = text(5);
        k.length = text(6);
    }
    sqlite3_finalize(st);
    return k;
}

// "M:SS" or "H:MM:SS" in seconds; -1 when it is not such a length.
int secondsOf(const QString &length) {
    int total = 0;
    const QStringList parts = length.split(u':');
    if (parts.size() < 2)
        return -1;
    for (const QString &part : parts) {
        bool ok = false;
        const int n = part.toInt(&ok);
        if (!ok)
            return -1;
        total = total * 60 + n;
    }
    return total;
}

// Every difference between what the index keeps and the manifest, one line
// each; empty when they agree.
QStringList differences(Raw &raw, const QList<Track> &tracks) {
    QStringList out;
    for (const Track &t : tracks) {
        const Kept k = keptFor(raw, t.path);
        const QString name = QFileInfo(t.path).fileName();
        if (!k.found) {
            out << name + u": not indexed"_s;
            continue;
        }
        auto check = [&](const char *field, const QVariant &got, const QVariant &want) {
            if (got != want)
                out << u"%1: %2 is '%3', the tag says '%4'"_s.arg(name, QLatin1StringView(field), got.toString(),
                                                                  want.toString());
        };
        check("title", k.title, t.title);
        check("artist", k.artist, t.artist);
        check("album", k.album, t.album);
        check("album artist", k.albumArtist, t.albumArtist);
        check("track", k.track, t.track.section(u'/', 0, 0).toLongLong());
        check("year", k.date.left(4), t.date.left(4));
        const int seconds = secondsOf(k.length);
        if (seconds < 0 || std::abs(seconds - t.seconds) >= 1)
            out << u"%1: length is '%2', the file lasts %3 s"_s.arg(name, k.length).arg(t.seconds);
    }
    return out;
}

// Indexes `folder` into `dataDir` in a library loaded for it alone, so that
// the index is closed when this returns.
bool indexOnce(const QString &dataDir, const QString &folder) {
    UtilsClient client;
    Reply r = client.indexFolder(dataDir, folder, 120000);
    if (!r.ok)
        qWarning("indexing failed: %s", qPrintable(r.describe()));
    return r.ok;
}

} // namespace

class TestIndexTags : public QObject {
    Q_OBJECT

    QTemporaryDir tmp_;
    QString music_;
    QList<Track> tracks_; // the tagged mp3 and flac songs

private slots:
    // A library of 40 songs. Seed 16 gives a compilation (album artist
    // "Various Artists", a different artist per track) with songs of both
    // formats, which the checks below need to tell album artists from
    // artists; the test says so if the generator stops giving it.
    void initTestCase() {
        QVERIFY(tmp_.isValid());
        const QString script = QStringLiteral(VORLANE_SOURCE_DIR) + u"/../shared/bench/make-corpus.sh"_s;
        if (!QFile::exists(script))
            QSKIP("the corpus generator (../shared/bench/make-corpus.sh) is not beside this tree");
        const QString corpus = tmp_.path() + u"/corpus"_s;
        QProcess make;
        make.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        make.start(u"bash"_s, {script, u"-n"_s, u"40"_s, u"-m"_s, u"1"_s, u"-p"_s, u"1"_s, u"-s"_s, u"16"_s,
                               u"-j"_s, u"2"_s, u"-o"_s, corpus});
        QVERIFY(make.waitForFinished(600000));
        QVERIFY2(make.exitStatus() == QProcess::NormalExit && make.exitCode() == 0, make.readAllStandardOutput());
        music_ = corpus + u"/Music"_s;

        QFile manifest(corpus + u"/.corpus/tracks.tsv"_s);
        QVERIFY(manifest.open(QIODevice::ReadOnly));
        const QStringList header = QString::fromUtf8(manifest.readLine()).trimmed().split(u'\t');
        const auto col = [&](const char *name) { return header.indexOf(QLatin1StringView(name)); };
        const int path = col("path"), format = col("format"), seconds = col("duration_s"), title = col("title"),
                  artist = col("artist"), album = col("album"), albumArtist = col("album_artist"), track = col("track"),
                  date = col("date");
        QVERIFY(std::min({path, format, seconds, title, artist, album, albumArtist, track, date}) >= 0);
        QSet<QString> compilationFormats;
        while (!manifest.atEnd()) {
            const QStringList f = QString::fromUtf8(manifest.readLine()).chopped(1).split(u'\t');
            QVERIFY(f.size() == header.size());
            if (f[title].isEmpty() || (f[format] != "mp3"_L1 && f[format] != "flac"_L1))
                continue; // untagged songs are named after their files: not what this checks
            tracks_.append({corpus + u'/' + f[path], f[format], f[title], f[artist], f[album], f[albumArtist],
                            f[track], f[date], f[seconds].toDouble()});
            if (f[albumArtist] != f[artist])
                compilationFormats.insert(f[format]);
        }
        QCOMPARE(tracks_.size(), 40);
        QCOMPARE(compilationFormats, (QSet<QString>{u"mp3"_s, u"flac"_s}));
    }

    void everyKeptFieldIsTheTags() {
        const QString dataDir = tmp_.path() + u"/fresh"_s;
        QVERIFY(indexOnce(dataDir, music_));
        Raw raw(dataDir + u"/index.db"_s);
        const QStringList wrong = differences(raw, tracks_);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    }

    // An index as the code before album artists were read left it: every
    // album artist the artist, at the layout of the time. The next opening
    // and walk read those songs again, in place.
    void standInAlbumArtistsAreReadAgain() {
        const QString dataDir = tmp_.path() + u"/older"_s, dbPath = dataDir + u"/index.db"_s;
        QVERIFY(indexOnce(dataDir, music_));
        const Track &compiled = *std::find_if(tracks_.begin(), tracks_.end(),
                                               [](const Track &t) { return t.albumArtist != t.artist; });
        QMap<QString, qint64> ids;
        qint64 openedId = 0;
        {
            Raw raw(dbPath);
            QVERIFY(raw.exec("UPDATE media SET Field8 = Field9; PRAGMA user_version = 10;"));
            QVERIFY(!differences(raw, tracks_).isEmpty());
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(raw.db, "SELECT FieldA, id FROM media", -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW)
                ids.insert(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))),
                           sqlite3_column_int64(st, 1));
            sqlite3_finalize(st);
            openedId = ids.value(compiled.path);
            QVERIFY(openedId > 0);
            const QByteArray marks = "UPDATE media SET FieldE = 7 WHERE id = " + QByteArray::number(openedId) +
                                     "; INSERT INTO info (id, text) VALUES (" + QByteArray::number(openedId) +
                                     ", '/lyrics/linked.lrc');";
            QVERIFY(raw.exec(marks.constData()));
        }

        QVERIFY(indexOnce(dataDir, music_));
        Raw raw(dbPath);
        const QStringList wrong = differences(raw, tracks_);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
        for (auto it = ids.cbegin(); it != ids.cend(); ++it) {
            const QByteArray sql = "SELECT id FROM media WHERE FieldA = '" + it.key().toUtf8().replace('\'', "''") + "'";
            QCOMPARE(raw.one(sql.constData()).toLongLong(), it.value());
        }
        const QByteArray mark = "SELECT FieldE FROM media WHERE id = " + QByteArray::number(openedId);
        QCOMPARE(raw.one(mark.constData()).toLongLong(), 7);
        UtilsClient client;
        QCOMPARE(client.getInfo(dataDir, int(openedId)).value.toString(), u"/lyrics/linked.lrc"_s);
    }
};

QTEST_GUILESS_MAIN(TestIndexTags)
#include "tst_index_tags.moc"
