// The library home in the real root view over a generated library and the
// real index: each tab draws its cards with real pictures (screenshots are
// saved under the build folder), and clicking an album cover plays it.
#include "bridge/api.h"
#include "library/queries.h"
#include "playback/media.h"
#include "screens/cardselection.h"
#include "screens/groupviewstate.h"
#include "screens/librarytabs.h"
#include "shell/application.h"

#include "awaittask.h"

#include <QDir>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

class TestLibraryWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void tabs_data();
    void tabs();
    void albumCardPlays();

private:
    QQuickItem *named(const QString &name) const;
    QList<QQuickItem *> visibleImages(QQuickItem *page) const;
    void clickItem(QQuickItem *item);

    QTemporaryDir m_home;
    QQuickWindow *m_window = nullptr;
    LibraryTabs *m_tabs = nullptr;
};

void TestLibraryWindow::initTestCase()
{
    QVERIFY(m_home.isValid());
    const QString home = m_home.path();
    QProcess make;
    make.setProcessChannelMode(QProcess::ForwardedChannels);
    make.start(QStringLiteral("bash"), {QStringLiteral(VORLANE_SOURCE_DIR "/../shared/bench/make-corpus.sh"), "-n",
                                        "240", "-m", "12", "-p", "12", "-s", "3", "-f", "-o", home});
    QVERIFY(make.waitForFinished(240000));
    QCOMPARE(make.exitCode(), 0);
    QVERIFY(QDir().mkpath(home + "/.config"));
    QFile dirs(home + "/.config/user-dirs.dirs");
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_MUSIC_DIR=\"$HOME/Music\"\nXDG_PICTURES_DIR=\"$HOME/Pictures\"\nXDG_VIDEOS_DIR=\"$HOME/Videos\"\n");
    dirs.close();
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8());
    qputenv("XDG_DATA_HOME", (home + "/.local/share").toUtf8());

    // Index the three folders first, and open a few items so the history
    // has something to show.
    const QStringList folders = testsupport::awaitTask(api().listOfFolders());
    const QString dataDir = testsupport::awaitTask(doc());
    for (int i = 0; i < 3; ++i)
        testsupport::awaitTask(api().indexfolder(dataDir, folders[i]), 120000);
    const QList<IDItem> some = testsupport::awaitTask(RequestGroupsOfGroup(QString()));
    QVERIFY(some.size() >= 10);
    for (int i = 0; i < 6; ++i)
        testsupport::awaitTask(api().marknget(dataDir, some[i].ixd.path));

    Media *media = Application::instance().media();
    media->playerSettings.audioOutput = QStringLiteral("null");
    m_window = qobject_cast<QQuickWindow *>(Application::instance().buildRoot());
    QVERIFY(m_window);
    m_window->resize(1280, 800);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_tabs = m_window->contentItem()->findChild<LibraryTabs *>();
    QVERIFY(m_tabs);
    QCOMPARE(m_tabs->currentIndex(), 0);
}

QQuickItem *TestLibraryWindow::named(const QString &name) const
{
    const auto items = m_window->contentItem()->findChildren<QQuickItem *>(name);
    for (QQuickItem *item : items) {
        if (item->isVisible())
            return item;
    }
    return nullptr;
}

QList<QQuickItem *> TestLibraryWindow::visibleImages(QQuickItem *page) const
{
    QList<QQuickItem *> images;
    const QRectF view = page->mapRectToScene(QRectF(0, 0, page->width(), page->height()));
    for (QQuickItem *item : page->findChildren<QQuickItem *>()) {
        if (!item->inherits("QQuickImage") || !item->isVisible() || item->opacity() == 0)
            continue;
        const QRectF at = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        if (at.intersects(view) && item->property("source").toUrl().scheme() != QLatin1String("qrc"))
            images.append(item);
    }
    return images;
}

void TestLibraryWindow::clickItem(QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_window, Qt::LeftButton, {}, centre.toPoint());
}

void TestLibraryWindow::tabs_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("picture"); // the source scheme most cards use
    QTest::newRow("history") << 0 << "image";
    QTest::newRow("albums") << 1 << "image";
    QTest::newRow("shows") << 2 << "file";
    QTest::newRow("films") << 3 << "image";
}

void TestLibraryWindow::tabs()
{
    QFETCH(int, tab);
    QFETCH(QString, picture);
    QQuickItem *button = named(QStringLiteral("tab%1").arg(tab));
    QVERIFY(button);
    clickItem(button);
    QTRY_COMPARE(m_tabs->currentIndex(), tab);

    QQuickItem *page = nullptr;
    QTRY_VERIFY((page = named(QStringLiteral("page%1").arg(tab))));
    auto *state = page->findChild<GroupViewState *>();
    QVERIFY(state);
    QTRY_COMPARE_WITH_TIMEOUT(state->status(), GroupViewState::Ready, 20000);
    // The slide has ended: the page sits at the top of the page area.
    QTRY_COMPARE(page->mapToScene(QPointF(0, 0)).y(), 150.0);

    // Every picture in view has loaded; none failed.
    QList<QQuickItem *> images;
    const auto settled = [&] {
        images = visibleImages(page);
        for (QQuickItem *image : images) {
            if (image->property("status").toInt() == 2) // Loading
                return false;
        }
        return !images.isEmpty();
    };
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 30000);
    int real = 0;
    for (QQuickItem *image : images) {
        QCOMPARE(image->property("status").toInt(), 1); // Ready
        if (image->property("source").toUrl().scheme() == picture)
            ++real;
    }
    QVERIFY2(real * 2 >= images.size(), qPrintable(QStringLiteral("%1 of %2").arg(real).arg(images.size())));

    QTest::qWait(300);
    const QString shots = qEnvironmentVariable("VORLANE_BUILD_DIR", QDir::tempPath()) + QStringLiteral("/screenshots");
    QDir().mkpath(shots);
    QVERIFY(m_window->grabWindow().save(shots + QStringLiteral("/library-tab%1.png").arg(tab)));
}

void TestLibraryWindow::albumCardPlays()
{
    QQuickItem *button = named(QStringLiteral("tab1"));
    clickItem(button);
    QTRY_COMPARE(m_tabs->currentIndex(), 1);
    QQuickItem *cover = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((cover = named(QStringLiteral("albumCover"))), 20000);
    auto *card = cover->parentItem()->parentItem()->findChild<CardState *>();
    QVERIFY(card);
    QVERIFY(!card->selected());
    clickItem(cover);
    Media *media = Application::instance().media();
    QTRY_COMPARE(media->loadedPath(), card->path());
    QVERIFY(card->selected());
    QCOMPARE(CardSelection::instance().lastAlbumPath(), card->path());
    QTRY_COMPARE_WITH_TIMEOUT(media->NowPlayingMetad().ixd.path, card->path(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(media->isplaying(), 10000);
}

QTEST_MAIN(TestLibraryWindow)
#include "tst_library_window.moc"
