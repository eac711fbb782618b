// The four navigation operations against a real StackView: the table of
// operations and the stack that results, and which of them animate.
#include "frame/navigation.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>

namespace {

// The pages are Component properties of the stack, so a test step can fetch one by its letter.
// Each page's objectName is what stack() reports.
const QByteArray stackQml = R"(
import QtQuick
import QtQuick.Controls
Window {
    width: 400; height: 300
    visible: true
    property alias stack: stack
    // Transitions run in a shown window.
    StackView {
        id: stack
        anchors.fill: parent
        initialItem: Item { objectName: "home" }
        property Component a: Component { Item { objectName: "a" } }
        property Component b: Component { Item { objectName: "b" } }
        property Component c: Component { Item { objectName: "c" } }
    }
}
)";

} // namespace

// Each test row gets a fresh engine, window and Navigation from init(), so no row sees pages left
// by another.
class TestNavigation : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void operations_data();
    void operations();
    void transitions_data();
    void transitions();
    void withoutStackNothingHappens();

private:
    // The objectNames of the pages, from the bottom of the stack to the top.
    QStringList stack() const;
    void run(const QString &step);
    void settle();

    QQmlEngine *m_engine = nullptr;
    QObject *m_root = nullptr;
    // Belongs to the tree under m_root and is not deleted on its own.
    QQuickItem *m_view = nullptr;
    Navigation *m_navigation = nullptr;
};

void TestNavigation::init()
{
    m_engine = new QQmlEngine;
    QQmlComponent component(m_engine);
    // The text is inline, so there is no URL to resolve relative names against.
    component.setData(stackQml, QUrl());
    m_root = component.create();
    QVERIFY2(m_root, qPrintable(component.errorString()));
    // Reachable from outside through the window's "stack" alias; an id alone is not visible from
    // C++.
    m_view = m_root->property("stack").value<QQuickItem *>();
    QVERIFY(m_view);
    m_navigation = new Navigation(nullptr);
    m_navigation->attach(m_view);
}

void TestNavigation::cleanup()
{
    // Deleted in reverse order of creation: the QML objects must go before the engine they were
    // created in.
    delete m_navigation;
    delete m_root;
    delete m_engine;
}

QStringList TestNavigation::stack() const
{
    QStringList names;
    // StackView's get() is called through the script engine, with the view itself as "this".
    QJSValue view = m_engine->toScriptValue(static_cast<QObject *>(m_view));
    const int depth = m_view->property("depth").toInt();
    for (int i = 0; i < depth; ++i) {
        QObject *item = view.property("get").callWithInstance(view, {i}).toQObject();
        // An index without an item still takes a place in the list, so the names after it keep
        // their positions.
        names << (item ? item->objectName() : QStringLiteral("?"));
    }
    return names;
}

void TestNavigation::settle()
{
    // Runs the event loop until the transition is over.
    QTRY_VERIFY(!m_view->property("busy").toBool());
}

// A step is "goto a", "changeto b", "switchto c" or "goback".
void TestNavigation::run(const QString &step)
{
    const QStringList words = step.split(QLatin1Char(' '));
    // "goback" has no second word, and its page stays undefined. For "goto a" the view's property
    // "a" is the component to open.
    const QJSValue page = words.size() > 1
        ? m_engine->toScriptValue(static_cast<QObject *>(m_view)).property(words[1]) : QJSValue();
    if (words[0] == "goto")
        m_navigation->gotoPage(page);
    else if (words[0] == "changeto")
        m_navigation->changeto(page);
    else if (words[0] == "switchto")
        m_navigation->switchto(page);
    else if (words[0] == "goback")
        m_navigation->goback();
    else
        QFAIL(qPrintable("unknown step " + step));
    // The next step, or the comparison, then starts from a finished stack and not from the middle
    // of a transition.
    settle();
}

void TestNavigation::operations_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("nothing") << QStringList{} << QStringList{"home"};
    QTest::newRow("goto pushes") << QStringList{"goto a"} << QStringList{"home", "a"};
    QTest::newRow("changeto pushes") << QStringList{"changeto a"} << QStringList{"home", "a"};
    QTest::newRow("pages below stay") << QStringList{"goto a", "goto b", "changeto c"}
                                      << QStringList{"home", "a", "b", "c"};
    QTest::newRow("goback on the first page does nothing") << QStringList{"goback"} << QStringList{"home"};
    QTest::newRow("goback removes the top page") << QStringList{"goto a", "goto b", "goback"}
                                                 << QStringList{"home", "a"};
    QTest::newRow("goback stops at the first page") << QStringList{"goto a", "goback", "goback", "goback"}
                                                    << QStringList{"home"};
    // switchto replaces the top page only: home, a becomes home, b, and the depth stays 2.
    QTest::newRow("switchto leaves one of two pages") << QStringList{"goto a", "switchto b"}
                                                      << QStringList{"home", "b"};
    QTest::newRow("switchto back and forth") << QStringList{"changeto a", "switchto b", "switchto a"}
                                             << QStringList{"home", "a"};
    // Traced: home, a, b; then c takes the place of b; then goback removes c and leaves home, a.
    QTest::newRow("switchto then goback reaches the page below")
        << QStringList{"goto a", "goto b", "switchto c", "goback"} << QStringList{"home", "a"};
    // With one page, switchto replaces home itself. Page a is then the first page, and goback does
    // not remove it.
    QTest::newRow("goback after the first page was replaced")
        << QStringList{"switchto a", "goback"} << QStringList{"a"};
}

void TestNavigation::operations()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    for (const QString &step : steps)
        run(step);
    QCOMPARE(stack(), expected);
    // Navigation's own count must agree with the view's.
    QCOMPARE(m_navigation->depth(), expected.size());
}

void TestNavigation::transitions_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("animated");
    QTest::newRow("goto: the standard transition") << "goto b" << true;
    QTest::newRow("changeto: at once") << "changeto b" << false;
    QTest::newRow("switchto: at once") << "switchto b" << false;
    QTest::newRow("goback: the page's own transition") << "goback" << true;
}

void TestNavigation::transitions()
{
    QFETCH(QString, step);
    QFETCH(bool, animated);
    // Puts a second page on the stack, so that goback has one to remove. changeto does not
    // animate, so the view is idle before the step under test.
    m_navigation->changeto(m_engine->toScriptValue(static_cast<QObject *>(m_view)).property("a"));
    settle();

    // The same choice of operation as in run(), but without its settle() at the end: busy has to
    // be read directly after the step, before a transition could finish.
    const QStringList words = step.split(QLatin1Char(' '));
    const QJSValue page = words.size() > 1
        ? m_engine->toScriptValue(static_cast<QObject *>(m_view)).property(words[1]) : QJSValue();
    if (words[0] == "goto")
        m_navigation->gotoPage(page);
    else if (words[0] == "changeto")
        m_navigation->changeto(page);
    else if (words[0] == "switchto")
        m_navigation->switchto(page);
    else
        m_navigation->goback();
    // A transition keeps the view busy until it has run.
    QCOMPARE(m_view->property("busy").toBool(), animated);
    // Lets a running transition end before cleanup() deletes the view.
    settle();
}

void TestNavigation::withoutStackNothingHappens()
{
    // Never attached to a view: the depth is 0, goback reports false, and opening a page changes
    // nothing.
    Navigation detached(nullptr);
    QCOMPARE(detached.depth(), 0);
    QVERIFY(!detached.goback());
    detached.gotoPage(QJSValue());
    QCOMPARE(detached.depth(), 0);
}

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
