// The text view and the editor in the real main window while a song with a
// lyric plays: the list follows the song and keeps the current line at about
// two thirds of its height, the header shows the line, and the editor opens
// on the saved lyric with one time per line while the page stays live; an
// editor opened near a song's end saves for that song after the playlist
// has moved on.
// Screenshots go to <build>/screenshots.
#include "approot.h"
#include "awaittask.h"
#include "library/folders.h"
#include "library/libraryindex.h"
#include "frame/navigation.h"
#include "itemtree.h"
#include "lyrics/lyricplayer.h"
#include "playback/media.h"
#include "playback/playersession.h"
#include "playback/player.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {
constexpr int timeout = 20000;
constexpr int lineCount = 60;
constexpr double spacing = 0.5; // seconds between lines

bool ffmpeg(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
} // namespace

class TestTextView : public QObject
{
    Q_OBJECT
    Application &m_root = appRoot();

private slots:
    void initTestCase();
    void textViewFollowsTheSong();
    void editorOpensOnTheSavedLyric();
    void editorSavesForTheSongItWasOpenedOn();

private:
    QQuickItem *page() const
    {
        return m_root.navigation()->stackView()->property("currentItem").value<QQuickItem *>();
    }
    QQuickItem *find(const char *name) const { return testsupport::findItem(page(), QString::fromLatin1(name)); }
    void saveShot(const QString &name)
    {
        const QString dir = qEnvironmentVariable("VORLANE_BUILD_DIR", QDir::tempPath()) + "/screenshots";
        QDir().mkpath(dir);
        QVERIFY(m_window->screen()->grabWindow(m_window->winId()).save(dir + "/" + name));
    }

    QTemporaryDir m_dir;
    QQuickWindow *m_window = nullptr;
};

void TestTextView::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("XDG_DATA_HOME", m_dir.filePath("data").toUtf8());
    const QString song = m_dir.filePath("song.mp3");
    QVERIFY(ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=40", "-metadata", "title=Morning",
                    "-metadata", "artist=Singer", song}));
    QFile lyric(m_dir.filePath("song.lrc"));
    QVERIFY(lyric.open(QIODevice::WriteOnly));
    for (int i = 0; i < lineCount; ++i) {
        const double t = 0.2 + i * spacing;
        lyric.write(QStringLiteral("[%1:%2]line %3\n")
                        .arg(int(t / 60), 2, 10, QLatin1Char('0'))
                        .arg(std::fmod(t, 60.0), 5, 'f', 2, QLatin1Char('0'))
                        .arg(i)
                        .toUtf8());
    }
    lyric.close();

    m_root.media()->session().settings.audioOutput = "null";
    m_window = qobject_cast<QQuickWindow *>(m_root.buildMainWindow());
    QVERIFY(m_window);
    m_window->resize(1280, 800);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_root.media()->loadMedia(song);
    QTRY_VERIFY_WITH_TIMEOUT(m_root.media()->session().playing(), timeout);
    QTRY_COMPARE_WITH_TIMEOUT(m_root.lyricPlayer()->lineTexts().size(), lineCount + 1, timeout);
}

void TestTextView::textViewFollowsTheSong()
{
    m_root.player()->lyricTapped(true, QJSValue(QStringLiteral("qrc:/qt/qml/Vorlane/qml/lyrics/TextViewPage.qml")));
    QTRY_VERIFY_WITH_TIMEOUT(find("lyricLines"), timeout);
    QQuickItem *list = find("lyricLines");
    QTRY_COMPARE_WITH_TIMEOUT(list->property("count").toInt(), lineCount + 1, timeout);

    // Far enough into the song that the current line is scrolled to.
    LyricPlayer *lyrics = m_root.lyricPlayer();
    QTRY_VERIFY_WITH_TIMEOUT(lyrics->TEXTTicker() >= 14 && lyrics->TEXTTicker() < lineCount, timeout);
    m_root.media()->session().SetPause(true); // toggles: pauses
    QTRY_VERIFY_WITH_TIMEOUT(!m_root.media()->session().playing(), timeout);
    // The line the last position reports gave (they may still come in after
    // the pause is told) is scrolled to.
    const qreal height = list->height();
    const auto expected = [&] { return (lyrics->TEXTTicker() - height / 110) * 70; };
    QTRY_COMPARE_WITH_TIMEOUT(list->property("contentY").toReal() - list->property("originY").toReal(), expected(),
                              timeout);
    QVERIFY(expected() > 0);
    const int current = lyrics->TEXTTicker();

    // The header shows the same line.
    QQuickItem *header = testsupport::findItem(page(), u"lineText");
    QVERIFY(header);
    QCOMPARE(header->property("text").toString(), QStringLiteral("line %1").arg(current));
    saveShot("textview.png");
    m_root.media()->session().SetPause(true); // plays on
    QTRY_VERIFY_WITH_TIMEOUT(m_root.media()->session().playing(), timeout);
}

void TestTextView::editorOpensOnTheSavedLyric()
{
    QQuickItem *edit = find("editLyric");
    QVERIFY(edit);
    QVERIFY(QMetaObject::invokeMethod(edit, "clicked"));
    QTRY_VERIFY_WITH_TIMEOUT(find("lyricEditor"), timeout);

    // After the load and its pause, one time per line beside the text.
    QQuickItem *editor = find("lyricEditor");
    QQuickItem *text = testsupport::findItem(editor, u"lyricText");
    QTRY_VERIFY_WITH_TIMEOUT(text && text->property("text").toString().startsWith(QStringLiteral("line 0\nline 1\n")),
                             timeout);
    QQuickItem *column = testsupport::findItem(editor, u"timeColumn");
    QTRY_COMPARE_WITH_TIMEOUT(column->childItems().size() - 1, lineCount + 1, timeout); // the cells and their repeater
    saveShot("editor.png");

    // The page stays live: the header's timer follows playback.
    QQuickItem *timer = testsupport::findItem(page(), u"timer");
    QVERIFY(timer);
    const QString before = timer->property("text").toString();
    QVERIFY(m_root.media()->session().playing());
    QTRY_VERIFY_WITH_TIMEOUT(timer->property("text").toString() != before, timeout);
}

void TestTextView::editorSavesForTheSongItWasOpenedOn()
{
    // A two-song playlist whose first song is short: the editor is opened
    // near its end.
    const QString first = m_dir.filePath("first.mp3");
    const QString second = m_dir.filePath("second.mp3");
    QVERIFY(ffmpeg({"-f", "lavfi", "-i", "sine=frequency=330:duration=8", "-metadata", "title=First", "-metadata",
                    "artist=Singer", first}));
    QVERIFY(ffmpeg({"-f", "lavfi", "-i", "sine=frequency=550:duration=40", "-metadata", "title=Second", "-metadata",
                    "artist=Singer", second}));
    // A lyric beside the first song: the editor opens on it once it shows.
    QFile beside(m_dir.filePath("first.lrc"));
    QVERIFY(beside.open(QIODevice::WriteOnly));
    beside.write("[00:00.50]Draft of the first song\n");
    beside.close();
    LyricPlayer *lyrics = m_root.lyricPlayer();
    m_root.media()->loadMediaList({first, second}, 0);
    QTRY_VERIFY2_WITH_TIMEOUT(lyrics->lineTexts().contains(QStringLiteral("Draft of the first song")),
                              qPrintable(lyrics->playingItem().ixd.title + ": " + lyrics->lineTexts().join(u'|') + lyrics->problem()), timeout);
    const IDItem opened = lyrics->playingItem();
    QVERIFY(opened.ixd.id >= 0);

    m_root.player()->lyricTapped(true, QJSValue(QStringLiteral("qrc:/qt/qml/Vorlane/qml/lyrics/TextViewPage.qml")));
    // The stack takes no clicks while a page slides in.
    QTRY_VERIFY_WITH_TIMEOUT(find("editLyric") && !m_root.navigation()->stackView()->property("busy").toBool(), timeout);
    QVERIFY(QMetaObject::invokeMethod(find("editLyric"), "clicked"));
    QTRY_VERIFY_WITH_TIMEOUT(find("lyricEditor"), timeout);
    QQuickItem *editor = find("lyricEditor");
    QQuickItem *text = testsupport::findItem(editor, u"lyricText");
    QVERIFY(text);
    // The playlist moves on while the editor is open.
    QTRY_COMPARE_WITH_TIMEOUT(lyrics->playingItem().ixd.title, QStringLiteral("Second"), timeout);
    const IDItem playing = lyrics->playingItem();
    QVERIFY(playing.ixd.id >= 0 && playing.ixd.id != opened.ixd.id);
    const QString playingLinkBefore = testsupport::awaitTask(getlrcpath(*m_root.libraryIndex(), int(playing.ixd.id)));

    // Typed once the stored lyric has loaded (the field takes no input before).
    QTRY_VERIFY_WITH_TIMEOUT(!text->property("readOnly").toBool(), timeout);
    // The draft loads as two lines (the last one empty); three are typed.
    QQuickItem *column = testsupport::findItem(editor, u"timeColumn");
    QTRY_COMPARE_WITH_TIMEOUT(column->childItems().size(), 3, timeout); // a cell a line, and the repeater
    QVERIFY(text->setProperty("text", QStringLiteral("Words of the first song\nline two\nline three")));
    QTRY_COMPARE_WITH_TIMEOUT(column->childItems().size(), 4, timeout);
    QQuickItem *save = testsupport::findItem(editor, u"saveLyric");
    QVERIFY(save);
    QVERIFY(QMetaObject::invokeMethod(save, "clicked"));
    QQuickItem *note = testsupport::findItem(editor, u"editorNote");
    QTRY_COMPARE_WITH_TIMEOUT(note->property("text").toString(), QStringLiteral("Saved"), timeout);

    // Linked to the song it was opened on, under its name; the song playing
    // now keeps its own link, and does not show these words.
    const QString link = testsupport::awaitTask(getlrcpath(*m_root.libraryIndex(), int(opened.ixd.id)));
    QVERIFY2(QFileInfo(link).fileName().startsWith(QStringLiteral("First - Singer [")), qPrintable(link));
    QFile saved(link);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QString savedText = QString::fromUtf8(saved.readAll());
    QVERIFY2(savedText.contains(QStringLiteral("Words of the first song")), qPrintable(link + ": " + savedText));
    QCOMPARE(testsupport::awaitTask(getlrcpath(*m_root.libraryIndex(), int(playing.ixd.id))), playingLinkBefore);
    QVERIFY(!lyrics->lineTexts().contains(QStringLiteral("Words of the first song")));
}

QTEST_MAIN(TestTextView)
#include "tst_textview.moc"
