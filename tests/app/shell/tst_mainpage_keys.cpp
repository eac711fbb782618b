// The keys of the real root view: Ctrl+F opens the search dialog on the main
// page and on a sub-page, not with Shift, Alt or Meta added and not on the
// settings page; Escape asks to mute everything unless a dialog takes it.
// And a sub-page builds no library home, so opening one asks the index
// nothing.
#include "approot.h"
#include "library/libraryindex.h"
#include "itemtree.h"
#include "frame/navigation.h"
#include "shell/shell.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

class TestMainPageKeys : public QObject
{
    Q_OBJECT
    // The application, as the program builds it.
    Application &m_root = appRoot();

private slots:
    void initTestCase();
    void cleanup();
    void searchKey_data();
    void searchKey();
    void escapeMutes_data();
    void escapeMutes();
    void subPageAsksNoLibraryQuery_data();
    void subPageAsksNoLibraryQuery();

private:
    void openPage(const QString &page);
    QObject *openSearchDialog() const;
    QQuickItem *visibleItem(const QString &name) const;

    QQuickWindow *m_window = nullptr;
    Navigation *m_navigation = nullptr;
};

void TestMainPageKeys::initTestCase()
{
    m_window = qobject_cast<QQuickWindow *>(m_root.buildMainWindow());
    QVERIFY(m_window);
    m_navigation = m_root.navigation();
    QCOMPARE(m_navigation->depth(), 1);
    m_window->resize(1280, 720);
    m_window->show();
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
}

void TestMainPageKeys::cleanup()
{
    const auto dialogs = m_window->findChildren<QObject *>(QStringLiteral("searchDialog"));
    for (QObject *dialog : dialogs)
        QMetaObject::invokeMethod(dialog, "close");
    for (QObject *dialog : dialogs)
        QTRY_VERIFY(!dialog->property("visible").toBool());
    while (m_navigation->goback())
        QTRY_VERIFY(!m_navigation->stackView()->property("busy").toBool());
    if (m_window->visibility() != QWindow::Windowed) {
        m_window->showNormal();
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }
}

// The visible item of that name on the top page.
QQuickItem *TestMainPageKeys::visibleItem(const QString &name) const
{
    auto *top = m_navigation->stackView()->property("currentItem").value<QQuickItem *>();
    if (!top)
        return nullptr;
    const auto items = top->findChildren<QQuickItem *>(name);
    for (QQuickItem *item : items) {
        if (item->isVisible())
            return item;
    }
    return nullptr;
}

void TestMainPageKeys::openPage(const QString &page)
{
    QQuickItem *stack = m_navigation->stackView();
    if (page == "main") {
        // the home root
    } else if (page == "sub-page" || page == "text view") {
        QQmlComponent component(qmlEngine(stack));
        component.setData(page == "sub-page"
                              ? "import QtQuick\nimport Vorlane\nWindowAppVorlane { Item { objectName: \"subpage\" } }"
                              : "import QtQuick\nimport Vorlane\nWindowAppVorlane { topcontrolonly: true; Item {} }",
                          QUrl());
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        m_navigation->changeto(qmlEngine(stack)->toScriptValue(&component));
        QCOMPARE(m_navigation->depth(), 2);
    } else if (page == "settings") {
        // Through the settings button, as a user gets there.
        QQuickItem *button = visibleItem(QStringLiteral("settingsButton"));
        QVERIFY(button);
        QTest::mouseClick(m_window, Qt::LeftButton, {},
                          button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
        QTRY_COMPARE(m_navigation->depth(), 2);
        QVERIFY(visibleItem(QStringLiteral("backButton")));
    } else {
        QFAIL("unknown page");
    }
    QTRY_VERIFY(!stack->property("busy").toBool());
}

QObject *TestMainPageKeys::openSearchDialog() const
{
    const auto dialogs = m_window->findChildren<QObject *>(QStringLiteral("searchDialog"));
    for (QObject *dialog : dialogs) {
        if (dialog->property("opened").toBool())
            return dialog;
    }
    return nullptr;
}

void TestMainPageKeys::searchKey_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("opens");
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("main page, Ctrl+F") << "main" << ctrl << true;
    QTest::newRow("main page, Ctrl+Shift+F") << "main" << int(ctrl | Qt::ShiftModifier) << false;
    QTest::newRow("main page, Ctrl+Alt+F") << "main" << int(ctrl | Qt::AltModifier) << false;
    QTest::newRow("main page, Ctrl+Meta+F") << "main" << int(ctrl | Qt::MetaModifier) << false;
    QTest::newRow("main page, F alone") << "main" << int(Qt::NoModifier) << false;
    QTest::newRow("sub-page, Ctrl+F") << "sub-page" << ctrl << true;
    QTest::newRow("text view, Ctrl+F") << "text view" << ctrl << true;
    QTest::newRow("sub-page, Ctrl+Shift+F") << "sub-page" << int(ctrl | Qt::ShiftModifier) << false;
    QTest::newRow("settings page, Ctrl+F") << "settings" << ctrl << false;
}

void TestMainPageKeys::searchKey()
{
    QFETCH(QString, page);
    QFETCH(int, modifiers);
    QFETCH(bool, opens);
    openPage(page);
    QVERIFY(!openSearchDialog());
    QTest::keyClick(m_window, Qt::Key_F, Qt::KeyboardModifiers(modifiers));
    if (opens) {
        QTRY_VERIFY(openSearchDialog());
        // Modal, with the keyboard in its field.
        QVERIFY(openSearchDialog()->property("modal").toBool());
        auto *field = m_window->activeFocusItem();
        QVERIFY(field);
        QCOMPARE(field->objectName(), QStringLiteral("searchField"));
    } else {
        // The key is handled as it is delivered, and what that queued with
        // it: a dialog it opened would be visible by then (opened only when
        // its opening transition ends).
        QCoreApplication::processEvents();
        const auto dialogs = m_window->findChildren<QObject *>(QStringLiteral("searchDialog"));
        for (QObject *dialog : dialogs)
            QVERIFY(!dialog->property("visible").toBool());
    }
}

void TestMainPageKeys::escapeMutes_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("withDialog");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("mutes");
    QTest::newRow("main page") << "main" << false << int(Qt::NoModifier) << 1;
    QTest::newRow("sub-page") << "sub-page" << false << int(Qt::NoModifier) << 1;
    QTest::newRow("settings page") << "settings" << false << int(Qt::NoModifier) << 1;
    QTest::newRow("with a modifier") << "main" << false << int(Qt::ShiftModifier) << 0;
    QTest::newRow("the dialog takes it first") << "main" << true << int(Qt::NoModifier) << 0;
}

void TestMainPageKeys::escapeMutes()
{
    QFETCH(QString, page);
    QFETCH(bool, withDialog);
    QFETCH(int, modifiers);
    QFETCH(int, mutes);
    openPage(page);
    if (withDialog) {
        QTest::keyClick(m_window, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(openSearchDialog());
    }
    QSignalSpy mute(m_root.shell(), &Shell::muteEverythingRequested);
    QTest::keyClick(m_window, Qt::Key_Escape, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(mute.count(), mutes);
    if (withDialog)
        QTRY_VERIFY(!openSearchDialog());
}

void TestMainPageKeys::subPageAsksNoLibraryQuery_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("sub-page") << "sub-page";
    QTest::newRow("text view") << "text view";
}

void TestMainPageKeys::subPageAsksNoLibraryQuery()
{
    QFETCH(QString, page);
    // The home's own tab has its answer: nothing of it is still under way.
    QQuickItem *stack = m_navigation->stackView();
    auto *home = stack->property("currentItem").value<QQuickItem *>();
    QVERIFY(home);
    // The state objects of the home's tab (its views are not QObject
    // children of the page).
    const auto tabStates = [](QQuickItem *page) {
        QList<QObject *> states;
        for (QQuickItem *item : testsupport::itemsUnder(page))
            states += item->findChildren<QObject *>(QStringLiteral("groupViewState"), Qt::FindDirectChildrenOnly);
        return states;
    };
    QTRY_COMPARE(tabStates(home).size(), 1);
    QObject *homeView = tabStates(home).first();
    QTRY_VERIFY(homeView->property("status").toInt() != 0);
    QTRY_COMPARE(m_root.libraryIndex()->pendingCount(), 0);

    const qint64 before = m_root.libraryIndex()->openedCount();
    openPage(page);
    auto *top = stack->property("currentItem").value<QQuickItem *>();
    QVERIFY(top && top != home);
    QVERIFY(visibleItem(QStringLiteral("sideBackButton")));
    // Queued work of the build (indexing is started after the current event):
    // delivered, it is to make no call.
    QCoreApplication::processEvents();
    const qint64 calls = m_root.libraryIndex()->openedCount() - before;
    qInfo("index calls when opening the %s: %lld", qPrintable(page), calls);
    QCOMPARE(calls, 0);
    QVERIFY(tabStates(top).isEmpty());
}

QTEST_MAIN(TestMainPageKeys)
#include "tst_mainpage_keys.moc"
