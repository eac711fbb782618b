// The library home in the real root view over a generated library and the
// real index: each tab draws its cards with real pictures (screenshots are
// saved under the build folder), clicking an album cover plays it, the
// artist link opens the artist's page (strip, album, tracks; its cover plays
// the album), the search dialog finds and opens items as the user types, and
// the settings page shows the index status.
#include "frame/navigation.h"
#include "images/imagerangestate.h"
#include "library/folders.h"
#include "library/libraryindex.h"
#include "library/queries.h"
#include "playback/media.h"
#include "screens/artiststate.h"
#include "screens/cardselection.h"
#include "screens/groupviewstate.h"
#include "screens/library.h"
#include "screens/librarytabs.h"
#include "screens/searchstate.h"
#include "screens/settingsstate.h"
#include "approot.h"

#include "awaittask.h"
#include "generatedhome.h"
#include "itemtree.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using testsupport::itemsUnder;

namespace {
// The bound of every wait on the index, the window manager and the views: a
// guard only, generous for a loaded machine.
constexpr int timeout = 30000;
}

class TestLibraryWindow : public QObject
{
    Q_OBJECT
    // The application, as the program builds it.
    Application &m_root = appRoot();

private slots:
    void initTestCase();
    void drawsNothingAtRest();
    void tabs_data();
    void tabs();
    void albumCardPlays();
    void artistPage();
    void search();
    void settingsPage();

private:
    QQuickItem *named(const QString &name) const;
    QList<QQuickItem *> visibleImages(QQuickItem *page) const;
    void clickItem(QQuickItem *item);
    void saveScreenshot(int tab);
    void saveScreenshot(const QString &name);
    // A state object of a view shown in the window (its QObject parent is
    // an item of the window, wherever that item came from).
    template<typename T>
    T *shownState() const
    {
        for (QQuickItem *item : itemsUnder(m_window->contentItem())) {
            if (auto *state = item->findChild<T *>(QString(), Qt::FindDirectChildrenOnly))
                return state;
        }
        return nullptr;
    }
    // Turns to the albums tab and finds the first item of that name wholly
    // in the window below the header (and accepted, when a test is given);
    // leaves `found` null when none comes.
    void onAlbumsTab(const QString &name, QQuickItem *&found,
                     const std::function<bool(QQuickItem *)> &accept = {});
    void waitForSlide(QQuickItem *page);

    QTemporaryDir m_home;
    QQuickWindow *m_window = nullptr;
    LibraryTabs *m_tabs = nullptr;
};

void TestLibraryWindow::initTestCase()
{
    QVERIFY(m_home.isValid());
    const QString home = m_home.path();
    QCOMPARE(testsupport::useGeneratedHome(QStringLiteral(VORLANE_SOURCE_DIR "/tests/app/screens/make-library.sh"),
                                           home, home),
             QString());

    // Index the three folders first, and open a few items so the history
    // has something to show.
    LibraryIndex &index = *m_root.libraryIndex();
    QCOMPARE(testsupport::indexUserFolders(index), 3);
    const QString dataDir = testsupport::awaitTask(index.dataDir());
    const QList<IDItem> some = testsupport::awaitTask(RequestGroupsOfGroup(index, QString()));
    QVERIFY(some.size() >= 10);
    for (int i = 0; i < 6; ++i)
        testsupport::awaitTask(index.client().marknget(dataDir, some[i].ixd.path));

    Media *media = m_root.media();
    media->session().settings.audioOutput = QStringLiteral("null");
    m_window = qobject_cast<QQuickWindow *>(m_root.buildMainWindow());
    QVERIFY(m_window);
    m_window->resize(1280, 800);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_tabs = m_window->findChild<LibraryTabs *>();
    QVERIFY(m_tabs);
    QCOMPARE(m_tabs->currentIndex(), 0);
}

// Once the history has its cards and the window its new size, nothing
// moves: the window draws no frame (each one is a whole redraw, in software
// on machines without a GPU).
void TestLibraryWindow::drawsNothingAtRest()
{
    auto *state = shownState<GroupViewState>();
    QVERIFY(state);
    QTRY_COMPARE_WITH_TIMEOUT(state->status(), GroupViewState::Ready, timeout);
    m_window->resize(1200, 760);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->width(), 1200, timeout);
    QSignalSpy frames(m_window, &QQuickWindow::frameSwapped);
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() > 0, timeout);
    // The cards' pictures fade in and the layout settles, at the pace the
    // machine allows; then the window rests: a second and a half passes
    // without a frame. The pause is a time by nature (no event tells that
    // nothing more will be drawn); a window that goes on drawing at rest
    // never makes it.
    QDeadlineTimer guard(60000);
    bool rested = false;
    while (!rested && !guard.hasExpired()) {
        frames.clear();
        rested = !frames.wait(1500);
    }
    QVERIFY2(rested, "the window went on drawing at rest");
    m_window->resize(1280, 800);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->width(), 1280, timeout);
}

QQuickItem *TestLibraryWindow::named(const QString &name) const
{
    for (QQuickItem *item : itemsUnder(m_window->contentItem())) {
        if (item->objectName() == name && item->isVisible())
            return item;
    }
    return nullptr;
}

QList<QQuickItem *> TestLibraryWindow::visibleImages(QQuickItem *page) const
{
    QList<QQuickItem *> images;
    const QRectF view = page->mapRectToScene(QRectF(0, 0, page->width(), page->height()));
    for (QQuickItem *item : itemsUnder(page)) {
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
    QTest::addColumn<bool>("cards");
    QTest::newRow("history") << 0 << true;
    QTest::newRow("albums") << 1 << true;
    QTest::newRow("shows") << 2 << true;
    // The generated clips are short: no film passes the films' length filter.
    QTest::newRow("films") << 3 << false;
}

void TestLibraryWindow::tabs()
{
    QFETCH(int, tab);
    QFETCH(bool, cards);
    QQuickItem *button = named(QStringLiteral("tab%1").arg(tab));
    QVERIFY(button);
    clickItem(button);
    QTRY_COMPARE_WITH_TIMEOUT(m_tabs->currentIndex(), tab, timeout);

    QQuickItem *page = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((page = named(QStringLiteral("page%1").arg(tab))), timeout);
    auto *state = page->findChild<GroupViewState *>();
    QVERIFY(state);
    // The slide has ended: the page sits at the top of the page area.
    waitForSlide(page);
    QTRY_VERIFY_WITH_TIMEOUT(state->status() != GroupViewState::Loading, timeout);
    QCOMPARE(named(QStringLiteral("emptyIcon")) == nullptr, cards);
    if (!cards) {
        QCOMPARE(state->status(), GroupViewState::Empty);
        saveScreenshot(tab);
        return;
    }
    QCOMPARE(state->status(), GroupViewState::Ready);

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
    // Every picture in view is the item's own (a file, or the index's
    // picture for media), decoded.
    for (QQuickItem *image : images) {
        const QUrl source = image->property("source").toUrl();
        QVERIFY2(source.scheme() == QLatin1String("image") || source.isLocalFile(), qPrintable(source.toString()));
        QCOMPARE(image->property("status").toInt(), 1); // Ready
    }
    saveScreenshot(tab);
}

void TestLibraryWindow::saveScreenshot(int tab)
{
    saveScreenshot(QStringLiteral("library-tab%1").arg(tab));
}

void TestLibraryWindow::saveScreenshot(const QString &name)
{
    // A time: only the saved picture depends on it (the cards' fade-ins
    // end); nothing is asserted on it.
    QTest::qWait(300);
    const QString shots = qEnvironmentVariable("VORLANE_BUILD_DIR", QDir::tempPath()) + QStringLiteral("/screenshots");
    QDir().mkpath(shots);
    QVERIFY(m_window->grabWindow().save(shots + QLatin1Char('/') + name + QStringLiteral(".png")));
}

void TestLibraryWindow::waitForSlide(QQuickItem *page)
{
    QQuickItem *pages = named(QStringLiteral("pages"));
    QVERIFY(pages);
    QTRY_COMPARE_WITH_TIMEOUT(page->mapToScene(QPointF(0, 0)).y(), pages->mapToScene(QPointF(0, 0)).y(), timeout);
}

void TestLibraryWindow::albumCardPlays()
{
    // The first cover wholly inside the window.
    QQuickItem *cover = nullptr;
    onAlbumsTab(QStringLiteral("albumCover"), cover);
    QVERIFY(cover);
    auto *card = cover->parentItem()->parentItem()->findChild<CardState *>();
    QVERIFY(card);
    QVERIFY(!card->selected());
    clickItem(cover);
    Media *media = m_root.media();
    QTRY_COMPARE_WITH_TIMEOUT(media->loadedPath(), card->path(), timeout);
    QVERIFY(card->selected());
    QCOMPARE(m_root.cardSelection()->lastAlbumPath(), card->path());
    QTRY_VERIFY_WITH_TIMEOUT(media->isplaying(), timeout);
}

void TestLibraryWindow::onAlbumsTab(const QString &name, QQuickItem *&found,
                                    const std::function<bool(QQuickItem *)> &accept)
{
    found = nullptr;
    QQuickItem *button = named(QStringLiteral("tab1"));
    QVERIFY(button);
    clickItem(button);
    QTRY_COMPARE_WITH_TIMEOUT(m_tabs->currentIndex(), 1, timeout);
    QQuickItem *page = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((page = named(QStringLiteral("page1"))), timeout);
    waitForSlide(page);
    const auto onScreen = [&] {
        for (QQuickItem *item : itemsUnder(page)) {
            const QRectF at = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            if (item->objectName() == name && item->isVisible() && at.top() > 200 && at.bottom() < m_window->height()
                && (!accept || accept(item))) {
                found = item;
                return true;
            }
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(onScreen(), timeout);
}

void TestLibraryWindow::artistPage()
{
    // An artist link with a name ("#" stands for none).
    QQuickItem *link = nullptr;
    onAlbumsTab(QStringLiteral("artistLink"), link,
                [](QQuickItem *item) { return item->property("text").toString() != QLatin1String("#"); });
    QVERIFY(link);
    const QString artist = link->property("text").toString();
    // The albums tab waits below the artist page as the user left it.
    const QPointer<QQuickItem> linkLeft(link);
    const QPointF linkAt = link->mapToScene(QPointF(0, 0));
    clickItem(link);

    ArtistState *state = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((state = shownState<ArtistState>()), timeout);
    QCOMPARE(state->current().ixd.albumArtist, artist);
    const QList<IDItem> albums = state->albumList();
    QVERIFY(!albums.isEmpty());
    for (const IDItem &album : albums)
        QCOMPARE(album.ixd.albumArtist, artist);

    // The strip: its box, the album shown marked and centred once laid out.
    QQuickItem *strip = named(QStringLiteral("artistStrip"));
    QVERIFY(strip);
    QCOMPARE(strip->width(), ArtistState::stripWidthFor(albums.size()));
    auto *cells = strip->findChild<ImageRangeState *>();
    QVERIFY(cells);
    QVERIFY(state->startIndex() >= 0);
    QTRY_COMPARE_WITH_TIMEOUT(cells->marked(), state->startIndex(), timeout);
    auto *view = strip->findChild<QQuickItem *>(QStringLiteral("strip"));
    QVERIFY(view);
    QTRY_COMPARE_WITH_TIMEOUT(view->property("contentX").toDouble(),
                              cells->offsetFor(cells->firstCell() + cells->marked(), view->width()), timeout);

    // The tracks of the album shown, one row each.
    QTRY_COMPARE_WITH_TIMEOUT(state->tracks()->status(), PendingItems::Ready, timeout);
    QQuickItem *tracks = named(QStringLiteral("trackList"));
    QVERIFY(tracks);
    QCOMPARE(tracks->property("count").toInt(), state->tracks()->count());
    QVERIFY(state->tracks()->count() > 0);
    QQuickItem *heading = named(QStringLiteral("albumHeading"));
    QVERIFY(heading);
    QCOMPARE(heading->property("text").toString(), state->current().ixd.album);
    saveScreenshot(QStringLiteral("artist-page"));

    // The cover plays the whole album from its first track.
    QTRY_COMPARE_WITH_TIMEOUT(state->playList()->status(), PendingItems::Ready, timeout);
    QQuickItem *cover = named(QStringLiteral("albumCover"));
    QVERIFY(cover);
    clickItem(cover);
    QTRY_COMPARE_WITH_TIMEOUT(m_root.media()->loadedPath(), state->playList()->items().first().ixd.path, timeout);

    // Picking another album in the strip shows it.
    if (albums.size() > 1) {
        const int other = state->startIndex() == 0 ? 1 : 0;
        state->select(other);
        QTRY_COMPARE_WITH_TIMEOUT(state->current().ixd.path, albums[other].ixd.path, timeout);
        QTRY_COMPARE_WITH_TIMEOUT(heading->property("text").toString(), albums[other].ixd.album, timeout);
    }
    QVERIFY(m_root.navigation()->goback());
    QTRY_VERIFY_WITH_TIMEOUT(!shownState<ArtistState>(), timeout);
    QVERIFY(linkLeft);
    QTRY_VERIFY_WITH_TIMEOUT(linkLeft->isVisible(), timeout);
    QCOMPARE(linkLeft->mapToScene(QPointF(0, 0)), linkAt);
}

void TestLibraryWindow::search()
{
    // Over the albums tab, whose covers open their items when clicked.
    QQuickItem *cover = nullptr;
    onAlbumsTab(QStringLiteral("albumCover"), cover);
    QVERIFY(cover);
    QQuickItem *button = named(QStringLiteral("searchButton"));
    QVERIFY(button);
    clickItem(button);
    SearchState *state = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((state = shownState<SearchState>()), timeout);
    QQuickItem *field = named(QStringLiteral("searchField"));
    QVERIFY(field);
    QTRY_VERIFY_WITH_TIMEOUT(field->hasActiveFocus(), timeout);

    // Typed letter by letter, as a user types; the list shows what the
    // index finds for the whole word.
    const QString word = QStringLiteral("song");
    for (const QChar letter : word)
        QTest::keyClick(m_window, letter.toLatin1());
    QCOMPARE(field->property("text").toString(), word);
    // (The list reads the first page of them; the rest as it is scrolled.)
    const QList<IDItem> expected =
        testsupport::awaitTask(SearchList(*m_root.libraryIndex(), word)).mid(0, SearchState::pageSize);
    QVERIFY(!expected.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(state->results()->items(), expected, timeout);
    QTRY_VERIFY_WITH_TIMEOUT(!state->hidden(), timeout);
    QQuickItem *results = named(QStringLiteral("searchResults"));
    QVERIFY(results);
    QTRY_COMPARE_WITH_TIMEOUT(results->opacity(), 1.0, timeout);
    saveScreenshot(QStringLiteral("search"));

    // A result's thumbnail opens that item and nothing else: the album cover
    // behind the dialog, under the same point, gets no part of the click.
    QQuickItem *thumb = nullptr;
    for (QQuickItem *item : itemsUnder(results)) {
        if (item->objectName() == QLatin1String("songThumbnail") && item->isVisible()
            && (!thumb || item->mapToScene(QPointF(0, 0)).y() < thumb->mapToScene(QPointF(0, 0)).y()))
            thumb = item;
    }
    QVERIFY(thumb);
    QQuickItem *row = thumb;
    while (row && !row->property("item").isValid())
        row = row->parentItem();
    QVERIFY(row);
    const QString chosen = row->property("item").value<IDItem>().ixd.path;
    const QPointF at = thumb->mapToScene(QPointF(thumb->width() / 2, thumb->height() / 2));
    QQuickItem *albums = named(QStringLiteral("page1"));
    QVERIFY(albums);
    const auto coverUnder = [&](bool sameColumnOnly) -> QQuickItem * {
        for (QQuickItem *item : itemsUnder(albums)) {
            if (item->objectName() != QLatin1String("albumCover") || !item->isVisible())
                continue;
            const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            if (sameColumnOnly ? at.x() > rect.left() && at.x() < rect.right() : rect.contains(at))
                return item;
        }
        return nullptr;
    };
    if (!coverUnder(false)) {
        QQuickItem *column = coverUnder(true);
        QVERIFY(column);
        QQuickItem *sections = albums->findChild<QQuickItem *>(QStringLiteral("sections"));
        QVERIFY(sections);
        const double centre = column->mapToScene(QPointF(0, column->height() / 2)).y();
        sections->setProperty("contentY", sections->property("contentY").toDouble() + centre - at.y());
    }
    QTRY_VERIFY_WITH_TIMEOUT(coverUnder(false), timeout);
    Media *media = m_root.media();
    QStringList loads;
    const auto counting = connect(media, &Media::loadedPathChanged, this, [&] { loads << media->loadedPath(); });
    clickItem(thumb);
    disconnect(counting);
    QCOMPARE(loads, QStringList{chosen});
    QVERIFY(shownState<SearchState>());

    // Closed and opened again: the same text, searched again.
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!shownState<SearchState>(), timeout);
    clickItem(button);
    QTRY_VERIFY_WITH_TIMEOUT((state = shownState<SearchState>()), timeout);
    QTRY_COMPARE_WITH_TIMEOUT(named(QStringLiteral("searchField"))->property("text").toString(), word, timeout);
    QTRY_COMPARE_WITH_TIMEOUT(state->results()->count(), expected.size(), timeout);
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!shownState<SearchState>(), timeout);
}

void TestLibraryWindow::settingsPage()
{
    QQuickItem *button = named(QStringLiteral("settingsButton"));
    QVERIFY(button);
    clickItem(button);
    SettingsState *state = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((state = shownState<SettingsState>()), timeout);
    QTRY_VERIFY_WITH_TIMEOUT(state->ready(), timeout);
    const astatus status = testsupport::awaitTask(getstatus(*m_root.libraryIndex()));
    QVERIFY(status.count1 > 0);
    QCOMPARE(named(QStringLiteral("ballLine"))->property("text").toString(),
             SettingsState::statusLine(status.count2, status.label2));
    QCOMPARE(named(QStringLiteral("datasetLine"))->property("text").toString(),
             SettingsState::statusLine(status.count1, status.label1));
    QCOMPARE(named(QStringLiteral("productLine"))->property("text").toString(), QStringLiteral("Vorlane v0.6.3"));
    saveScreenshot(QStringLiteral("settings"));
    QVERIFY(m_root.navigation()->goback());
}

QTEST_MAIN(TestLibraryWindow)
#include "tst_library_window.moc"
