/*
 * Checks how a path's ending decides its class, and how that class decides the picture shown for
 * it. Classification compares the end of the path with the extension lists, so the tests of those
 * lists and of the paths belong together. Pictures are shown from the file itself, media through
 * the index, and the rest with one built-in image. The last tests cover the records that carry a
 * path and its image source together.
 */
#include "library/embeddedimages.h"
#include "library/filetype.h"
#include "library/indeximagesource.h"
#include "library/mediarecords.h"

#include <QTest>

class TestFileType : public QObject
{
    Q_OBJECT
private slots:
    void classify_data();
    void classify();
    void extensionLists();
    void isSound_data();
    void isSound();
    void imageSourceFollowsClass_data();
    void imageSourceFollowsClass();
    void blankItem();
    void showersComparePaths();
};

// The match is a plain, case-sensitive test of how the whole path ends. No dot is needed, so
// "camera" counts as media through "ra" and "reports" through "ts", while "/p/PHOTO.JPG" and
// "song.mp3." match nothing. The first and last entry of each list have rows, so a slip at either
// end of a list shows up.
void TestFileType::classify_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<FileType>("type");

    QTest::newRow("song") << "/m/song.mp3" << FileType::Extra;
    QTest::newRow("photo") << "/p/photo.jpg" << FileType::Image;
    QTest::newRow("text") << "/d/notes.txt" << FileType::Unknown;
    QTest::newRow("upper-case picture") << "/p/PHOTO.JPG" << FileType::Unknown;
    QTest::newRow("mixed-case song") << "/m/Song.MP3" << FileType::Unknown;
    QTest::newRow("ends in ra, no dot") << "camera" << FileType::Extra;
    QTest::newRow("ends in ts, no dot") << "reports" << FileType::Extra;
    QTest::newRow("ends in png, no dot") << "imagepng" << FileType::Image;
    QTest::newRow("svg picture") << "clip.svg" << FileType::Image;
    QTest::newRow("psd picture") << "layer.psd" << FileType::Image;
    QTest::newRow("empty path") << "" << FileType::Unknown;
    QTest::newRow("first picture entry") << "a.bmp" << FileType::Image;
    QTest::newRow("last picture entry") << "a.webp" << FileType::Image;
    QTest::newRow("first audio entry") << "a.aac" << FileType::Extra;
    QTest::newRow("last audio entry") << "a.xm" << FileType::Extra;
    QTest::newRow("first video entry") << "a.3g2" << FileType::Extra;
    QTest::newRow("last video entry") << "a.wmv" << FileType::Extra;
    QTest::newRow("pictures tried first: jpeg vs mpeg") << "x.jpeg" << FileType::Image;
    QTest::newRow("pictures tried first: 'gif' inside a name") << "movie.gif" << FileType::Image;
    // Only the end of the path counts, so the ".mp3" of the folder has no effect.
    QTest::newRow("extension only in the folder") << "/music.mp3/readme" << FileType::Unknown;
    QTest::newRow("trailing dot") << "song.mp3." << FileType::Unknown;
}

void TestFileType::classify()
{
    QFETCH(QString, path);
    QFETCH(FileType, type);
    const TypeFile file(path);
    // Compared as text so that a failure prints the class names.
    QCOMPARE(toString(file.type()), toString(type));
    QCOMPARE(file.path(), path);
}

// Audio and video share the class Extra, so isSound has to tell them apart by the part of the list
// that matches. The rows "a.xm" and "a.3g2" stand on either side of that border.
void TestFileType::isSound_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("sound");
    QTest::newRow("mp3") << "/m/song.mp3" << true;
    QTest::newRow("flac") << "/m/song.flac" << true;
    QTest::newRow("first audio entry") << "a.aac" << true;
    QTest::newRow("last audio entry") << "a.xm" << true;
    QTest::newRow("first video entry") << "a.3g2" << false;
    QTest::newRow("mp4 video") << "/v/film.mp4" << false;
    QTest::newRow("mkv video") << "/v/film.mkv" << false;
    QTest::newRow("picture") << "/p/photo.jpg" << false;
    QTest::newRow("upper-case song: no class") << "/m/Song.MP3" << false;
    QTest::newRow("text") << "/d/notes.txt" << false;
    QTest::newRow("empty") << "" << false;
}

void TestFileType::isSound()
{
    QFETCH(QString, path);
    // QTEST takes the expected value from the column "sound" of the current row.
    QTEST(TypeFile::isSound(path), "sound");
}

void TestFileType::extensionLists()
{
    QCOMPARE(supportedImages().size(), 9);
    // The sum of both parts, 33 audio and 70 video entries, with the repeated "rmi" counted twice.
    // Removing the repeat would change the size and move every later entry, and with it the border
    // between the parts.
    QCOMPARE(extraExtension().size(), 103);
    QCOMPARE(extraExtension().count(QStringLiteral("rmi")), 2);
    QCOMPARE(extraExtension().indexOf(QStringLiteral("rmi")), 24);
    QCOMPARE(extraExtension().lastIndexOf(QStringLiteral("rmi")), 26);

    // The audio/video split sits between entries 33 and 34.
    const QStringList audio = audioExtensions();
    // Counting from zero, audio takes indexes 0 to 32 and video 33 to 102, so "xm" is the last
    // sound and "3g2" the first video.
    const QStringList video = videoExtensions();
    QCOMPARE(audio.size(), 33);
    QCOMPARE(video.size(), 70);
    QCOMPARE(audio.last(), QStringLiteral("xm"));
    QCOMPARE(video.first(), QStringLiteral("3g2"));
    // Matching is case-sensitive, so an entry with a capital would never match a lower-case
    // ending; an entry with a dot would no longer match names such as "camera".
    for (const QString &entry : extraExtension() + supportedImages()) {
        QCOMPARE(entry, entry.toLower());
        QVERIFY2(!entry.startsWith(QLatin1Char('.')), qPrintable(entry));
    }
    QCOMPARE(toString(FileType::Extra), QStringLiteral("FileType.Extra"));
    QCOMPARE(toString(FileType::Empty), QStringLiteral("FileType.Empty"));
}

void TestFileType::imageSourceFollowsClass_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("provider");

    // The names hold a blank, "#" and, in the next row, "?". Left unencoded in a URL, "#" would
    // start the fragment and "?" the query, and the path would be cut short.
    QTest::newRow("picture: the file itself") << "/p/a b#c.jpg"
                                              << "image"
                                              << "picture";
    QTest::newRow("media: the index library") << "/m/a b#?c.mp3"
                                              << "image"
                                              << "index";
    QTest::newRow("unknown: broken glass") << "/d/notes.txt"
                                           << "qrc"
                                           << "";
}

void TestFileType::imageSourceFollowsClass()
{
    QFETCH(QString, path);
    QFETCH(QString, scheme);
    QFETCH(QString, provider);
    const QUrl source = TypeFile(path).ReadImage();
    QCOMPARE(source.scheme(), scheme);
    if (scheme == QLatin1String("image")) {
        // The provider gets the path back whole from its id.
        QCOMPARE(source.host(), provider);
        // Without scheme and authority the URL is a slash followed by the id; mid(1) drops that
        // slash before the id is turned back into a path.
        QCOMPARE(pathOfImageId(source.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1)), path);
    }
    if (scheme == QLatin1String("qrc"))
        QCOMPARE(source, EmptyMemoryImage());
}

// The blank item stands for no file: id -1, empty texts and the same image that unknown files get.
void TestFileType::blankItem()
{
    const IDItem &blank = blanko();
    QCOMPARE(blank.ixd.id, -1);
    QVERIFY(blank.ixd.title.isEmpty());
    QVERIFY(blank.ixd.path.isEmpty());
    QVERIFY(blank.ixd.extraList.isEmpty());
    QCOMPARE(blank.shower.path, QString());
    QCOMPARE(blank.shower.provider, EmptyMemoryImage());
}

void TestFileType::showersComparePaths()
{
    const Shower a = Shower::fromPath(QStringLiteral("/m/x.mp3"));
    const Shower b = Shower::fromPath(QStringLiteral("/m/x.mp3"));
    QVERIFY(a.sameFile(b));
    // Paths are compared with case, so names that differ in one capital are two files.
    QVERIFY(!a.sameFile(Shower::fromPath(QStringLiteral("/m/X.mp3"))));

    // fromIXD takes the shower's path from the record and picks the image by the class of that
    // path, here a picture.
    IXD ixd;
    ixd.path = QStringLiteral("/p/y.png");
    const IDItem item = IDItem::fromIXD(ixd);
    QCOMPARE(item.shower.path, ixd.path);
    QCOMPARE(item.shower.provider, pictureImageSource(ixd.path));
}

QTEST_GUILESS_MAIN(TestFileType)
#include "tst_filetype.moc"
