// The whole program by keyboard, and what a screen reader hears, in the real
// root view over a generated library and the real index: every control the
// pointer can use (a button, a tap or mouse area that acts, a slider, a
// tab, a card, a text field) is in the window's accessible tree with a name
// and a role that fits it, on the home's tabs, the artist page, the search
// dialog and the settings page; Tab walks the header, then the tabs, then
// the cards; Enter on a card does what a click on it does, the arrow keys
// move among the cards, Up and Down among the rows of the artist page's
// track list and of the search results, where Enter plays the current row;
// Space plays and pauses from the main page but is typed into the search
// field. And the rules under it: which key presses pause, and where a key
// moves the current row of a song list.
#include "frame/focusrings.h"
#include "frame/navigation.h"
#include "library/libraryindex.h"
#include "library/queries.h"
#include "playback/media.h"
#include "screens/artiststate.h"
#include "screens/cardselection.h"
#include "screens/groupviewstate.h"
#include "screens/itemlist.h"
#include "screens/librarytabs.h"
#include "shell/shell.h"
#include "approot.h"

#include "awaittask.h"
#include "generatedhome.h"
#include "itemtree.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using testsupport::itemsUnder;

namespace {
// The bound of every wait on the index, the window manager and the views: a
// guard only, generous for a loaded machine.
constexpr int timeout = 30000;

// The roles a control may have, by what it is.
const QSet<QAccessible::Role> controlRoles{
    QAccessible::Button,   QAccessible::PageTab,      QAccessible::PageTabList, QAccessible::ListItem,
    QAccessible::Cell,     QAccessible::Slider,       QAccessible::EditableText, QAccessible::Link,
    QAccessible::Grip,     QAccessible::List,         QAccessible::CheckBox,
};

bool hasActingHandler(const QQuickItem *item)
{
    const auto children = item->children();
    for (const QObject *child : children) {
        if ((child->inherits("QQuickTapHandler") || child->inherits("QQuickPointHandler"))
            && child->property("enabled").toBool())
            return true;
    }
    return false;
}

// What the pointer or the keyboard can act on.
bool isControl(const QQuickItem *item)
{
    if (!item->isVisible() || !item->isEnabled() || item->width() <= 0 || item->height() <= 0)
        return false;
    if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
        return !item->property("readOnly").toBool();
    return item->inherits("QQuickAbstractButton") || item->inherits("QQuickMouseArea") || hasActingHandler(item)
           || item->activeFocusOnTab();
}

// The focus ring an item draws around itself, if any.
QQuickItem *ringOf(const QQuickItem *item)
{
    for (QQuickItem *child : item->childItems()) {
        if (QString::fromLatin1(child->metaObject()->className()).startsWith(QLatin1String("FocusRing")))
            return child;
    }
    return nullptr;
}

QString describe(const QQuickItem *item)
{
    QStringList path;
    for (const QQuickItem *at = item; at && path.size() < 6; at = at->parentItem())
        path << QStringLiteral("%1(%2)").arg(QString::fromLatin1(at->metaObject()->className()), at->objectName());
    return path.join(QStringLiteral(" < "));
}
}

class TestKeyboard : public QObject
{
    Q_OBJECT
    // The application, as the program builds it.
    Application &m_root = appRoot();

private slots:
    void initTestCase();
    void cleanup();
    void pauseKeys_data();
    void pauseKeys();
    void songListKeys_data();
    void songListKeys();
    void ringsAfter_data();
    void ringsAfter();
    void everyControlNamed_data();
    void everyControlNamed();
    void tabWalksHeaderTabsCards();
    void enterOpensCard_data();
    void enterOpensCard();
    void arrowsMoveAmongCards();
    void arrowsMoveInSongList_data();
    void arrowsMoveInSongList();
    void spacePauses();
    void ringAfterKeysOnly();

private:
    QQuickItem *named(const QString &name) const;
    void clickItem(QQuickItem *item);
    void openTab(int tab);
    // Presses Tab until an item that `wanted` accepts has the keyboard;
    // returns it (null after 60 presses), with the items passed on the way.
    QQuickItem *tabTo(const std::function<bool(QQuickItem *)> &wanted, QList<QQuickItem *> *passed = nullptr);
    QObject *openedSearch() const;

    QTemporaryDir m_home;
    QQuickWindow *m_window = nullptr;
    LibraryTabs *m_tabs = nullptr;
    Media *m_media = nullptr;
    Navigation *m_navigation = nullptr;
};

void TestKeyboard::initTestCase()
{
    // As a screen reader turns it on: before the views are made.
    QAccessible::setActive(true);
    QVERIFY(m_home.isValid());
    const QString home = m_home.path();
    QCOMPARE(testsupport::useGeneratedHome(QStringLiteral(VORLANE_SOURCE_DIR "/tests/app/screens/make-library.sh"),
                                           home, home),
             QString());
    LibraryIndex &index = *m_root.libraryIndex();
    QCOMPARE(testsupport::indexUserFolders(index), 3);
    const QString dataDir = testsupport::awaitTask(index.dataDir());
    const QList<IDItem> some = testsupport::awaitTask(RequestGroupsOfGroup(index, QString()));
    QVERIFY(some.size() >= 10);
    for (int i = 0; i < 6; ++i)
        testsupport::awaitTask(index.client().marknget(dataDir, some[i].ixd.path));

    m_media = m_root.media();
    m_media->session().settings.audioOutput = QStringLiteral("null");
    m_navigation = m_root.navigation();
    m_window = qobject_cast<QQuickWindow *>(m_root.buildMainWindow());
    QVERIFY(m_window);
    m_window->resize(1280, 800);
    m_window->show();
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    m_tabs = m_window->findChild<LibraryTabs *>();
    QVERIFY(m_tabs);

    // Something playing, so the header shows its controls.
    m_media->loadMedia(some[0].ixd.path);
    QTRY_VERIFY_WITH_TIMEOUT(m_media->isplaying(), timeout);
    QTRY_VERIFY_WITH_TIMEOUT(named(QStringLiteral("playPause")), timeout);
}

void TestKeyboard::cleanup()
{
    if (QObject *dialog = openedSearch()) {
        QMetaObject::invokeMethod(dialog, "close");
        QTRY_VERIFY(!dialog->property("visible").toBool());
    }
    while (m_navigation->goback())
        QTRY_VERIFY(!m_navigation->stackView()->property("busy").toBool());
}

QQuickItem *TestKeyboard::named(const QString &name) const
{
    for (QQuickItem *item : itemsUnder(m_window->contentItem())) {
        if (item->objectName() == name && item->isVisible())
            return item;
    }
    return nullptr;
}

void TestKeyboard::clickItem(QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_window, Qt::LeftButton, {}, centre.toPoint());
}

QObject *TestKeyboard::openedSearch() const
{
    const auto dialogs = m_window->findChildren<QObject *>(QStringLiteral("searchDialog"));
    for (QObject *dialog : dialogs) {
        if (dialog->property("opened").toBool())
            return dialog;
    }
    return nullptr;
}

void TestKeyboard::openTab(int tab)
{
    QQuickItem *button = named(QStringLiteral("tab%1").arg(tab));
    QVERIFY(button);
    clickItem(button);
    QTRY_COMPARE_WITH_TIMEOUT(m_tabs->currentIndex(), tab, timeout);
    QQuickItem *page = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((page = named(QStringLiteral("page%1").arg(tab))), timeout);
    auto *state = page->findChild<GroupViewState *>();
    QVERIFY(state);
    QTRY_COMPARE_WITH_TIMEOUT(state->status(), GroupViewState::Ready, timeout);
    // Slid into place (the page's slot at the top of the pages).
    QTRY_COMPARE_WITH_TIMEOUT(page->parentItem()->parentItem()->y(), 0.0, timeout);
}

QQuickItem *TestKeyboard::tabTo(const std::function<bool(QQuickItem *)> &wanted, QList<QQuickItem *> *passed)
{
    for (int press = 0; press < 60; ++press) {
        QTest::keyClick(m_window, Qt::Key_Tab);
        QQuickItem *focus = m_window->activeFocusItem();
        if (focus && wanted(focus))
            return focus;
        if (passed && focus)
            passed->append(focus);
    }
    return nullptr;
}

void TestKeyboard::pauseKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("inText");
    QTest::addColumn<bool>("pauses");
    const int none = Qt::NoModifier;
    QTest::newRow("Space") << int(Qt::Key_Space) << none << false << true;
    QTest::newRow("Space on the keypad") << int(Qt::Key_Space) << int(Qt::KeypadModifier) << false << true;
    QTest::newRow("Space in a text field") << int(Qt::Key_Space) << none << true << false;
    QTest::newRow("Shift+Space") << int(Qt::Key_Space) << int(Qt::ShiftModifier) << false << false;
    QTest::newRow("Ctrl+Space") << int(Qt::Key_Space) << int(Qt::ControlModifier) << false << false;
    QTest::newRow("Alt+Space") << int(Qt::Key_Space) << int(Qt::AltModifier) << false << false;
    QTest::newRow("Meta+Space") << int(Qt::Key_Space) << int(Qt::MetaModifier) << false << false;
    QTest::newRow("Return") << int(Qt::Key_Return) << none << false << false;
    QTest::newRow("P") << int(Qt::Key_P) << none << false << false;
}

void TestKeyboard::pauseKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, inText);
    QFETCH(bool, pauses);
    QCOMPARE(Shell::togglesPause(key, Qt::KeyboardModifiers(modifiers), inText), pauses);
}

void TestKeyboard::songListKeys_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("kept");
    QTest::addColumn<int>("to");
    const int none = Qt::NoModifier;
    QTest::newRow("Down") << 3 << 0 << int(Qt::Key_Down) << none << 0 << 1;
    QTest::newRow("Down on the keypad") << 3 << 0 << int(Qt::Key_Down) << int(Qt::KeypadModifier) << 0 << 1;
    QTest::newRow("Down from the last") << 3 << 2 << int(Qt::Key_Down) << none << 2 << -1;
    QTest::newRow("Up") << 3 << 2 << int(Qt::Key_Up) << none << 2 << 1;
    QTest::newRow("Up from the first") << 3 << 0 << int(Qt::Key_Up) << none << 0 << -1;
    QTest::newRow("Down from no row") << 3 << -1 << int(Qt::Key_Down) << none << 0 << 0;
    QTest::newRow("Up from no row") << 3 << -1 << int(Qt::Key_Up) << none << 0 << 0;
    QTest::newRow("Down from a row gone") << 3 << 5 << int(Qt::Key_Down) << none << 0 << 0;
    QTest::newRow("Home") << 3 << 2 << int(Qt::Key_Home) << none << 2 << 0;
    QTest::newRow("End") << 3 << 0 << int(Qt::Key_End) << none << 0 << 2;
    QTest::newRow("Shift+Down") << 3 << 0 << int(Qt::Key_Down) << int(Qt::ShiftModifier) << 0 << -1;
    QTest::newRow("Ctrl+End") << 3 << 0 << int(Qt::Key_End) << int(Qt::ControlModifier) << 0 << -1;
    QTest::newRow("Right") << 3 << 0 << int(Qt::Key_Right) << none << 0 << -1;
    QTest::newRow("Return") << 3 << 0 << int(Qt::Key_Return) << none << 0 << -1;
    QTest::newRow("Down in no rows") << 0 << -1 << int(Qt::Key_Down) << none << -1 << -1;
    QTest::newRow("End in one row") << 1 << 0 << int(Qt::Key_End) << none << 0 << 0;
}

void TestKeyboard::songListKeys()
{
    QFETCH(int, rows);
    QFETCH(int, current);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, kept);
    QFETCH(int, to);
    ItemList list;
    QList<IDItem> items;
    for (int i = 0; i < rows; ++i) {
        IDItem item = blanko();
        item.ixd.path = QStringLiteral("/music/%1.mp3").arg(i);
        items << item;
    }
    list.setItems(items);
    QCOMPARE(list.keyboardRow(current), kept);
    QCOMPARE(list.step(current, key, modifiers), to);
}

void TestKeyboard::ringsAfter_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("key");
    QTest::addColumn<FocusRings::After>("after");
    using After = FocusRings::After;
    QTest::newRow("Tab") << int(QEvent::KeyPress) << int(Qt::Key_Tab) << After::Show;
    QTest::newRow("Down") << int(QEvent::KeyPress) << int(Qt::Key_Down) << After::Show;
    QTest::newRow("a letter") << int(QEvent::KeyPress) << int(Qt::Key_A) << After::Show;
    QTest::newRow("Space") << int(QEvent::KeyPress) << int(Qt::Key_Space) << After::Show;
    QTest::newRow("Shift alone") << int(QEvent::KeyPress) << int(Qt::Key_Shift) << After::Keep;
    QTest::newRow("Ctrl alone") << int(QEvent::KeyPress) << int(Qt::Key_Control) << After::Keep;
    QTest::newRow("Alt alone") << int(QEvent::KeyPress) << int(Qt::Key_Alt) << After::Keep;
    QTest::newRow("Super alone") << int(QEvent::KeyPress) << int(Qt::Key_Super_L) << After::Keep;
    QTest::newRow("a key let go") << int(QEvent::KeyRelease) << int(Qt::Key_Tab) << After::Keep;
    QTest::newRow("a mouse press") << int(QEvent::MouseButtonPress) << 0 << After::Hide;
    QTest::newRow("a double click") << int(QEvent::MouseButtonDblClick) << 0 << After::Hide;
    QTest::newRow("a touch") << int(QEvent::TouchBegin) << 0 << After::Hide;
    QTest::newRow("a pen") << int(QEvent::TabletPress) << 0 << After::Hide;
    QTest::newRow("the pointer moved") << int(QEvent::MouseMove) << 0 << After::Keep;
    QTest::newRow("the wheel") << int(QEvent::Wheel) << 0 << After::Keep;
}

void TestKeyboard::ringsAfter()
{
    QFETCH(int, type);
    QFETCH(int, key);
    QFETCH(FocusRings::After, after);
    QCOMPARE(FocusRings::after(QEvent::Type(type), key), after);
}

void TestKeyboard::everyControlNamed_data()
{
    QTest::addColumn<QString>("view");
    QTest::newRow("history tab") << "history";
    QTest::newRow("albums tab") << "albums";
    QTest::newRow("shows tab") << "shows";
    QTest::newRow("artist page") << "artist";
    QTest::newRow("search dialog") << "search";
    QTest::newRow("settings page") << "settings";
}

void TestKeyboard::everyControlNamed()
{
    QFETCH(QString, view);
    if (view == QLatin1String("history")) {
        openTab(0);
        QTRY_VERIFY_WITH_TIMEOUT(named(QStringLiteral("imageCard")), timeout);
    } else if (view == QLatin1String("albums")) {
        openTab(1);
        QTRY_VERIFY_WITH_TIMEOUT(named(QStringLiteral("albumCard")), timeout);
    } else if (view == QLatin1String("shows")) {
        openTab(2);
    } else if (view == QLatin1String("artist")) {
        openTab(1);
        QQuickItem *link = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((link = named(QStringLiteral("artistLink"))), timeout);
        QMetaObject::invokeMethod(link, "open");
        QTRY_VERIFY_WITH_TIMEOUT(named(QStringLiteral("songCard")), timeout);
    } else if (view == QLatin1String("search")) {
        QTest::keyClick(m_window, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(openedSearch(), timeout);
        for (const char letter : QByteArrayLiteral("song"))
            QTest::keyClick(m_window, letter);
        QTRY_VERIFY_WITH_TIMEOUT(named(QStringLiteral("songCard")), timeout);
    } else {
        clickItem(named(QStringLiteral("settingsButton")));
        QTRY_VERIFY_WITH_TIMEOUT(named(QStringLiteral("checkForUpdates")), timeout);
    }
    QTRY_VERIFY(!m_navigation->stackView()->property("busy").toBool());

    // Everything a screen reader reaches from the window.
    QAccessibleInterface *windowFace = QAccessible::queryAccessibleInterface(m_window);
    QVERIFY(windowFace);
    QSet<QObject *> reached;
    QList<QAccessibleInterface *> pending{windowFace};
    while (!pending.isEmpty()) {
        QAccessibleInterface *face = pending.takeLast();
        reached.insert(face->object());
        for (int i = 0; i < face->childCount(); ++i) {
            if (QAccessibleInterface *child = face->child(i))
                pending.append(child);
        }
    }

    int controls = 0;
    QStringList unnamed;
    for (QQuickItem *item : itemsUnder(m_window->contentItem())) {
        if (!isControl(item))
            continue;
        ++controls;
        // The control, or the nearest item above it that the reader hears
        // (a tap area inside a card speaks as the card).
        QQuickItem *spoken = item;
        QAccessibleInterface *face = nullptr;
        for (; spoken && spoken != m_window->contentItem(); spoken = spoken->parentItem()) {
            if (reached.contains(spoken) && (face = QAccessible::queryAccessibleInterface(spoken)))
                break;
        }
        if (!face) {
            unnamed << QStringLiteral("%1: not in the accessible tree").arg(describe(item));
            continue;
        }
        const QString name = face->text(QAccessible::Name);
        if (name.trimmed().isEmpty() || !controlRoles.contains(face->role()))
            unnamed << QStringLiteral("%1: name '%2', role %3").arg(describe(spoken), name).arg(int(face->role()));
    }
    qInfo("%s: %d controls", qPrintable(view), controls);
    QVERIFY(controls > 5);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char('\n'))));
}

void TestKeyboard::tabWalksHeaderTabsCards()
{
    openTab(0);
    QTRY_VERIFY_WITH_TIMEOUT(named(QStringLiteral("imageCard")), timeout);
    // From the page's last stop, the settings button: Tab comes round to
    // the top of the page.
    named(QStringLiteral("settingsButton"))->forceActiveFocus(Qt::TabFocusReason);
    QList<QQuickItem *> passed;
    QQuickItem *card =
        tabTo([](QQuickItem *item) { return item->objectName() == QLatin1String("imageCard"); }, &passed);
    QVERIFY2(card, "Tab reaches no card");
    // The header's controls, then the tabs.
    QQuickItem *header = named(QStringLiteral("preview"));
    const auto firstUnder = [&](const std::function<bool(QQuickItem *)> &in) {
        for (int i = 0; i < passed.size(); ++i) {
            if (in(passed[i]))
                return i;
        }
        return -1;
    };
    const int inHeader = firstUnder([&](QQuickItem *item) { return item == header || header->isAncestorOf(item)
                                                                   || item->objectName() == QLatin1String("playPause"); });
    const int onTab = firstUnder([](QQuickItem *item) { return item->objectName().startsWith(QLatin1String("tab")); });
    QStringList names;
    for (QQuickItem *item : passed)
        names << QStringLiteral("%1(%2)").arg(QString::fromLatin1(item->metaObject()->className()), item->objectName());
    qInfo("Tab passed: %s", qPrintable(names.join(QLatin1String(", "))));
    QVERIFY2(inHeader >= 0, "Tab passes no control of the header");
    QVERIFY2(onTab > inHeader, "Tab reaches the tabs before the header");
    QVERIFY(firstUnder([](QQuickItem *item) { return item->objectName() == QLatin1String("playPause"); }) < onTab);
    // Each stop is framed while it has the keyboard.
    QVERIFY(ringOf(card));
    QVERIFY(ringOf(card)->isVisible());
    // Shift+Tab goes back the same way.
    QTest::keyClick(m_window, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(m_window->activeFocusItem(), passed.last());
    QVERIFY(!ringOf(card)->isVisible());
}

void TestKeyboard::enterOpensCard_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("card");
    QTest::addColumn<int>("key");
    QTest::newRow("history card, Return") << 0 << "imageCard" << int(Qt::Key_Return);
    QTest::newRow("album card, Enter") << 1 << "albumCard" << int(Qt::Key_Enter);
}

void TestKeyboard::enterOpensCard()
{
    QFETCH(int, tab);
    QFETCH(QString, card);
    QFETCH(int, key);
    openTab(tab);
    QTRY_VERIFY_WITH_TIMEOUT(named(card), timeout);
    named(QStringLiteral("tab%1").arg(tab))->forceActiveFocus(Qt::TabFocusReason);
    // Past the first card, so the card opened is not the one playing.
    QQuickItem *first = tabTo([&](QQuickItem *item) { return item->objectName() == card; });
    QVERIFY(first);
    QTest::keyClick(m_window, Qt::Key_Right);
    QQuickItem *focused = m_window->activeFocusItem();
    QVERIFY(focused && focused != first && focused->objectName() == card);
    const QString path = focused->property("item").value<IDItem>().ixd.path;
    QVERIFY(!path.isEmpty());
    QVERIFY(m_media->loadedPath() != path);
    const int depth = m_navigation->depth();
    QTest::keyClick(m_window, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    // As a click: the item plays, the page stays; an album card is the one
    // selected.
    QTRY_COMPARE_WITH_TIMEOUT(m_media->loadedPath(), path, timeout);
    QCOMPARE(m_navigation->depth(), depth);
    if (card == QLatin1String("albumCard"))
        QCOMPARE(m_root.cardSelection()->lastAlbumPath(), path);
    QTRY_VERIFY2_WITH_TIMEOUT(m_media->isplaying(), qPrintable(path), timeout);
}

void TestKeyboard::arrowsMoveAmongCards()
{
    openTab(1);
    QTRY_VERIFY_WITH_TIMEOUT(named(QStringLiteral("albumCard")), timeout);
    named(QStringLiteral("tab1"))->forceActiveFocus(Qt::TabFocusReason);
    QQuickItem *first = tabTo([](QQuickItem *item) { return item->objectName() == QLatin1String("albumCard"); });
    QVERIFY(first);
    // A card by what it shows (the list makes its rows anew as it scrolls).
    const auto focusedCard = [this] {
        QQuickItem *item = m_window->activeFocusItem();
        return item && item->objectName() == QLatin1String("albumCard")
                   ? item->property("item").value<IDItem>().ixd.path
                   : QString();
    };
    const QString start = focusedCard();
    const qreal top = first->mapToScene(QPointF(0, 0)).y();
    // Down: the card below, scrolled into view.
    QTest::keyClick(m_window, Qt::Key_Down);
    const QString below = focusedCard();
    QVERIFY(!below.isEmpty() && below != start);
    QTRY_VERIFY(m_window->activeFocusItem()->mapToScene(QPointF(0, 0)).y() > top);
    // Right: the next one in reading order (here a group of one album a
    // year: the next row's); Left and Up lead back.
    QTest::keyClick(m_window, Qt::Key_Right);
    const QString beside = focusedCard();
    QVERIFY(!beside.isEmpty() && beside != below && beside != start);
    QTest::keyClick(m_window, Qt::Key_Left);
    QCOMPARE(focusedCard(), below);
    QTest::keyClick(m_window, Qt::Key_Up);
    QCOMPARE(focusedCard(), start);
}

void TestKeyboard::arrowsMoveInSongList_data()
{
    QTest::addColumn<QString>("view");
    // The keys pressed once the list has the keyboard, the row they lead
    // to, and the key that plays it.
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("play");
    const QList<int> downDownUp{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up};
    QTest::newRow("artist page: Down, Down, Up, Return") << "artist" << downDownUp << 1 << int(Qt::Key_Return);
    QTest::newRow("artist page: End, Enter") << "artist" << QList<int>{Qt::Key_End} << 2 << int(Qt::Key_Enter);
    QTest::newRow("search results: Down, Down, Up, Return") << "search" << downDownUp << 1 << int(Qt::Key_Return);
    QTest::newRow("search results: End, Home, Down, Down, Enter")
        << "search" << QList<int>{Qt::Key_End, Qt::Key_Home, Qt::Key_Down, Qt::Key_Down} << 2 << int(Qt::Key_Enter);
}

void TestKeyboard::arrowsMoveInSongList()
{
    QFETCH(QString, view);
    QFETCH(QList<int>, keys);
    QFETCH(int, row);
    QFETCH(int, play);
    QQuickItem *list = nullptr;
    // The keyboard is on a row: the current one, in the list.
    const auto onRow = [&](QQuickItem *item) { return item && list && list->isAncestorOf(item); };
    QQuickItem *before = nullptr;
    if (view == QLatin1String("artist")) {
        openTab(1);
        QQuickItem *link = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((link = named(QStringLiteral("artistLink"))), timeout);
        QMetaObject::invokeMethod(link, "open");
        QTRY_VERIFY_WITH_TIMEOUT((list = named(QStringLiteral("trackList"))), timeout);
        QTRY_VERIFY(!m_navigation->stackView()->property("busy").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(list->property("count").toInt() >= 3, timeout);
        // By Tab, as a user reaches it: from the album's cover.
        named(QStringLiteral("artistStrip"))->forceActiveFocus(Qt::TabFocusReason);
        QList<QQuickItem *> passed;
        QVERIFY(tabTo(onRow, &passed));
        QVERIFY(!passed.isEmpty());
        before = passed.last();
        QCOMPARE(before->objectName(), QStringLiteral("albumCover"));
    } else {
        QTest::keyClick(m_window, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(openedSearch(), timeout);
        QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
        for (const char letter : QByteArrayLiteral("song 1-"))
            QTest::keyClick(m_window, letter);
        QTRY_VERIFY_WITH_TIMEOUT((list = named(QStringLiteral("searchResults"))), timeout);
        QTRY_VERIFY_WITH_TIMEOUT(list->property("count").toInt() >= 3, timeout);
        before = m_window->activeFocusItem();
        QCOMPARE(before->objectName(), QStringLiteral("searchField"));
        // Down from the field goes to the results.
        QTest::keyClick(m_window, Qt::Key_Down);
        QVERIFY(onRow(m_window->activeFocusItem()));
    }
    const auto current = [list] { return list->property("currentItem").value<QQuickItem *>(); };
    // The rows framed: the current one alone, while the list has the
    // keyboard.
    const auto framed = [list] {
        QList<QQuickItem *> rows;
        for (QQuickItem *item : itemsUnder(list)) {
            if (item->objectName() != QLatin1String("songCard") || !item->isVisible())
                continue;
            if (ringOf(item) && ringOf(item)->isVisible())
                rows << item;
        }
        return rows;
    };
    // The first row, then the one the keys lead to; a screen reader hears
    // the row that has the keyboard.
    QCOMPARE(list->property("currentIndex").toInt(), 0);
    QCOMPARE(m_window->activeFocusItem(), current());
    QTRY_COMPARE(framed(), QList<QQuickItem *>{current()});
    for (const int key : keys)
        QTest::keyClick(m_window, Qt::Key(key));
    QCOMPARE(list->property("currentIndex").toInt(), row);
    QCOMPARE(m_window->activeFocusItem(), current());
    QTRY_COMPARE(framed(), QList<QQuickItem *>{current()});
    // Enter plays that row, as a click on it does.
    const QString path = current()->property("item").value<IDItem>().ixd.path;
    QVERIFY(!path.isEmpty());
    QVERIFY(m_media->loadedPath() != path);
    QTest::keyClick(m_window, Qt::Key(play), play == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QTRY_COMPARE_WITH_TIMEOUT(m_media->loadedPath(), path, timeout);
    QTRY_VERIFY_WITH_TIMEOUT(m_media->isplaying(), timeout);
    QCOMPARE(m_window->activeFocusItem(), current());

    // The keyboard leaves the list the way it came: Shift+Tab from the
    // tracks, Up from the first result; no row is framed then.
    if (view == QLatin1String("artist")) {
        QTest::keyClick(m_window, Qt::Key_Backtab, Qt::ShiftModifier);
    } else {
        QTest::keyClick(m_window, Qt::Key_Home);
        QCOMPARE(list->property("currentIndex").toInt(), 0);
        QTest::keyClick(m_window, Qt::Key_Up);
    }
    QCOMPARE(m_window->activeFocusItem(), before);
    QTRY_COMPARE(framed(), QList<QQuickItem *>{});
}

void TestKeyboard::spacePauses()
{
    openTab(0);
    QTRY_VERIFY_WITH_TIMEOUT(m_media->isplaying(), timeout);
    // On the main page, with a card or a tab holding the keyboard (a
    // button takes Space as a press otherwise).
    QSignalSpy toggles(m_root.shell(), &Shell::pauseToggleRequested);
    named(QStringLiteral("tab0"))->forceActiveFocus(Qt::TabFocusReason);
    const int tab = m_tabs->currentIndex();
    QTest::keyClick(m_window, Qt::Key_Space);
    QCOMPARE(toggles.count(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!m_media->isplaying(), timeout);
    QCOMPARE(m_tabs->currentIndex(), tab);
    QQuickItem *card = tabTo([](QQuickItem *item) { return item->objectName() == QLatin1String("imageCard"); });
    QVERIFY(card);
    QTest::keyClick(m_window, Qt::Key_Space);
    QCOMPARE(toggles.count(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(m_media->isplaying(), timeout);

    // In the search field Space is typed, and the player goes on.
    QTest::keyClick(m_window, Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(openedSearch(), timeout);
    QQuickItem *field = m_window->activeFocusItem();
    QVERIFY(field);
    QCOMPARE(field->objectName(), QStringLiteral("searchField"));
    QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier); // the last search, selected
    QTest::keyClick(m_window, 'a');
    QTest::keyClick(m_window, ' ');
    QTest::keyClick(m_window, 'b');
    QCOMPARE(field->property("text").toString(), QStringLiteral("a b"));
    QCOMPARE(toggles.count(), 2);
    QVERIFY(m_media->isplaying());
}

void TestKeyboard::ringAfterKeysOnly()
{
    // A click on a tab gives it the keyboard, without a ring.
    openTab(1);
    QQuickItem *tab = named(QStringLiteral("tab1"));
    QCOMPARE(m_window->activeFocusItem(), tab);
    QVERIFY(ringOf(tab));
    QVERIFY(!ringOf(tab)->isVisible());
    // A key shows the rings: Tab to the next stop, Shift+Tab back.
    QTest::keyClick(m_window, Qt::Key_Tab);
    QQuickItem *next = m_window->activeFocusItem();
    QVERIFY(next && next != tab);
    QTest::keyClick(m_window, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(m_window->activeFocusItem(), tab);
    QVERIFY(ringOf(tab)->isVisible());
    // A modifier alone changes nothing; the next click hides it again.
    QTest::keyClick(m_window, Qt::Key_Shift);
    QVERIFY(ringOf(tab)->isVisible());
    clickItem(tab);
    QCOMPARE(m_window->activeFocusItem(), tab);
    QVERIFY(!ringOf(tab)->isVisible());
    QVERIFY(!m_root.focusRings()->shown());
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
