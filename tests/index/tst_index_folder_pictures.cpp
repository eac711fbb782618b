// The picture of a song without a cover in its tags: wire_frameimageascache
// answers with its album folder's picture (cover, folder, front or album;
// jpg, jpeg, png or webp; any case), which name wins, that a change of the
// folder is noticed though the folder's answer is remembered, and that
// videos and tag pictures are left as they were.
//
// Most folders hold empty songs and "pictures" whose bytes are their own
// names: the library hands the picture's bytes over as stored, so the reply
// says which file won.
#include "utils_client.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

using namespace Qt::StringLiterals;

class TestIndexFolderPictures : public QObject {
    Q_OBJECT

    QTemporaryDir tmp_;
    std::unique_ptr<UtilsClient> lib_;
    QString dataDir_;
    int folders_ = 0;

    static bool write(const QString &path, const QByteArray &content) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
    }
    // A new folder holding `names`: files whose content is their name, and
    // folders for the names ending in '/'.
    QString folderWith(const QStringList &names) {
        const QString dir = tmp_.path() + "/album"_L1 + QString::number(++folders_);
        if (!QDir().mkpath(dir))
            return {};
        for (const QString &n : names) {
            const bool ok = n.endsWith(u'/') ? QDir().mkpath(dir + u'/' + n) : write(dir + u'/' + n, n.toUtf8());
            if (!ok)
                return {};
        }
        return dir;
    }
    QByteArray picture(const QString &path) {
        Reply r = lib_->frameImage(dataDir_, path);
        if (!r.ok)
            return "error: " + r.describe().toUtf8();
        if (r.value.typeId() != QMetaType::QByteArray)
            return "not bytes";
        return r.value.toByteArray();
    }
    // Sets the folder's modification time `minutes` ago: a folder changed
    // that long ago has its answer remembered, so the next change must be
    // noticed through the folder's time.
    static bool age(const QString &folder, int minutes) {
        const timespec times[2] = {{0, UTIME_OMIT}, {time(nullptr) - minutes * 60, 0}};
        return ::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0) == 0;
    }

private slots:
    void initTestCase() {
        QVERIFY(tmp_.isValid());
        lib_ = std::make_unique<UtilsClient>();
        QVERIFY2(lib_->isLoaded(), qPrintable(lib_->loadError()));
        dataDir_ = tmp_.path() + "/data"_L1;
    }

    void choice_data() {
        QTest::addColumn<QStringList>("entries"); // the folder's entries besides the song
        QTest::addColumn<QString>("song");        // the file asked about, in that folder
        QTest::addColumn<QString>("expected");    // the entry whose bytes come back; "" none
        QTest::newRow("cover") << QStringList{u"cover.jpg"_s} << u"song.mp3"_s << u"cover.jpg"_s;
        QTest::newRow("folder") << QStringList{u"folder.jpg"_s} << u"song.mp3"_s << u"folder.jpg"_s;
        QTest::newRow("front") << QStringList{u"front.jpg"_s} << u"song.mp3"_s << u"front.jpg"_s;
        QTest::newRow("album") << QStringList{u"album.jpg"_s} << u"song.mp3"_s << u"album.jpg"_s;
        QTest::newRow("jpeg") << QStringList{u"cover.jpeg"_s} << u"song.mp3"_s << u"cover.jpeg"_s;
        QTest::newRow("png") << QStringList{u"folder.png"_s} << u"song.mp3"_s << u"folder.png"_s;
        QTest::newRow("webp") << QStringList{u"front.webp"_s} << u"song.mp3"_s << u"front.webp"_s;
        QTest::newRow("upper case") << QStringList{u"COVER.JPG"_s} << u"song.mp3"_s << u"COVER.JPG"_s;
        QTest::newRow("mixed case") << QStringList{u"Folder.Png"_s, u"notes.txt"_s} << u"song.mp3"_s
                                    << u"Folder.Png"_s;
        QTest::newRow("names in order") << QStringList{u"album.jpg"_s, u"front.jpg"_s, u"folder.jpg"_s, u"cover.jpg"_s}
                                        << u"song.mp3"_s << u"cover.jpg"_s;
        QTest::newRow("front before album") << QStringList{u"album.jpg"_s, u"front.png"_s} << u"song.mp3"_s
                                            << u"front.png"_s;
        QTest::newRow("name before extension") << QStringList{u"folder.jpg"_s, u"cover.webp"_s} << u"song.mp3"_s
                                               << u"cover.webp"_s;
        QTest::newRow("extensions in order") << QStringList{u"cover.webp"_s, u"cover.png"_s, u"cover.jpeg"_s, u"cover.jpg"_s}
                                             << u"song.mp3"_s << u"cover.jpg"_s;
        QTest::newRow("png before webp, any case") << QStringList{u"Cover.WEBP"_s, u"cover.PNG"_s} << u"song.mp3"_s
                                                   << u"cover.PNG"_s;
        QTest::newRow("a folder named like one is passed over") << QStringList{u"cover.jpg/"_s, u"album.webp"_s}
                                                                << u"song.mp3"_s << u"album.webp"_s;
        QTest::newRow("other songs") << QStringList{u"front.jpeg"_s, u"other.flac"_s} << u"track.flac"_s
                                     << u"front.jpeg"_s;
        QTest::newRow("near names are not") << QStringList{u"covers.jpg"_s, u"mycover.jpg"_s, u"cover.gif"_s,
                                                           u"cover.jpg.bak"_s, u"cover"_s, u".cover.jpg"_s,
                                                           u"back.jpg"_s, u"cover..jpg"_s}
                                            << u"song.mp3"_s << QString();
        QTest::newRow("no picture") << QStringList{} << u"song.mp3"_s << QString();
        QTest::newRow("a picture file has none") << QStringList{u"cover.jpg"_s} << u"photo.png"_s << QString();
        QTest::newRow("a name that is not media has none") << QStringList{u"cover.jpg"_s} << u"notes.txt"_s << QString();
    }
    void choice() {
        QFETCH(QStringList, entries);
        QFETCH(QString, song);
        QFETCH(QString, expected);
        const QString dir = folderWith(entries + QStringList{song});
        QVERIFY(!dir.isEmpty());
        QCOMPARE(picture(dir + u'/' + song), expected.toUtf8());
        // The same answer again, now from what the folder was found to hold.
        QVERIFY(age(dir, 60));
        QCOMPARE(picture(dir + u'/' + song), expected.toUtf8());
        QCOMPARE(picture(dir + u'/' + song), expected.toUtf8());
    }

    void songMissing() {
        const QString dir = folderWith({u"cover.jpg"_s});
        QCOMPARE(picture(dir + "/absent.mp3"_L1), QByteArray());
    }

    // Every step is made after the folder's time was set back: the answer
    // before it was remembered, and must not outlive the change.
    void changesAreNoticed() {
        const QString dir = folderWith({u"song.mp3"_s});
        const QString song = dir + "/song.mp3"_L1;
        QVERIFY(age(dir, 100));
        QCOMPARE(picture(song), QByteArray());

        QVERIFY(write(dir + "/folder.png"_L1, "folder one"));
        QCOMPARE(picture(song), QByteArray("folder one"));
        QVERIFY(age(dir, 90));
        QCOMPARE(picture(song), QByteArray("folder one"));

        QVERIFY(write(dir + "/Cover.jpg"_L1, "cover one"));
        QCOMPARE(picture(song), QByteArray("cover one"));
        QVERIFY(age(dir, 80));
        QCOMPARE(picture(song), QByteArray("cover one"));

        // Rewritten in place: the folder's time stays, the new bytes come.
        QVERIFY(write(dir + "/Cover.jpg"_L1, "cover two"));
        QCOMPARE(picture(song), QByteArray("cover two"));

        QVERIFY(QFile::rename(dir + "/Cover.jpg"_L1, dir + "/old cover.jpg"_L1));
        QCOMPARE(picture(song), QByteArray("folder one"));
        QVERIFY(age(dir, 70));
        QCOMPARE(picture(song), QByteArray("folder one"));

        QVERIFY(QFile::remove(dir + "/folder.png"_L1));
        QCOMPARE(picture(song), QByteArray());
    }

    // On real media: a song's tag picture is untouched by the folder's, a
    // song without one gets the folder's, and a video keeps its frame.
    void realMedia() {
        QProcess make;
        make.setProcessChannelMode(QProcess::ForwardedChannels);
        make.start(u"bash"_s, {QFINDTESTDATA("make-fixture.sh"), tmp_.path() + "/fixture"_L1, u"2024"_s});
        QVERIFY(make.waitForFinished(120000));
        QCOMPARE(make.exitCode(), 0);
        const QString music = tmp_.path() + "/fixture/home/Music"_L1, videos = tmp_.path() + "/fixture/home/Videos"_L1;
        QImage blue(32, 32, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        QVERIFY(blue.save(music + "/Alpha/cover.png"_L1));
        QVERIFY(blue.save(videos + "/Show/cover.png"_L1));
        QFile coverFile(music + "/Alpha/cover.png"_L1);
        QVERIFY(coverFile.open(QIODevice::ReadOnly));
        const QByteArray cover = coverFile.readAll();

        Reply tag = lib_->tagImage(music + "/Alpha/02 First.mp3"_L1);
        QVERIFY2(tag.ok, qPrintable(tag.describe()));
        const QImage tagged = QImage::fromData(tag.value.toByteArray());
        QCOMPARE(tagged.size(), QSize(64, 64)); // the red cover of its tags
        QVERIFY(tagged.pixelColor(10, 10).red() > 240 && tagged.pixelColor(10, 10).blue() < 15);

        Reply untagged = lib_->tagImage(music + "/Alpha/10 Tenth.mp3"_L1);
        QVERIFY2(untagged.ok, qPrintable(untagged.describe()));
        QCOMPARE(untagged.value.toByteArray(), QByteArray());
        QCOMPARE(picture(music + "/Alpha/10 Tenth.mp3"_L1), cover);

        const QByteArray frame = picture(videos + "/Show/ep1.mp4"_L1);
        QVERIFY(frame != cover);
        const QImage img = QImage::fromData(frame);
        QVERIFY(!img.isNull());
        QVERIFY(img.width() <= 256);
        QVERIFY(img.size() != blue.size());
    }
};

QTEST_GUILESS_MAIN(TestIndexFolderPictures)
#include "tst_index_folder_pictures.moc"
