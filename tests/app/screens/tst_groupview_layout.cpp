// The group view laid out in a real scene: whatever the order in which its
// width, its visibility and its query's answer arrive, every card of the
// rows in view ends up with the grid's size; and an answer that changed
// above the rows in view leaves those rows where they are on screen.
#include "screens/groupviewstate.h"

#include "approot.h"
#include "itemtree.h"

#include <QCoro/QCoroTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <QtQuickTest/quicktest.h>

namespace {
NamedGroup group(const QString &name, int items)
{
    NamedGroup g{name, {}};
    for (int i = 0; i < items; ++i) {
        IXD ixd;
        ixd.path = QStringLiteral("/m/%1/%2.png").arg(name).arg(i);
        g.items.append(ixd);
    }
    return g;
}
}

// A window holding one group view inside a sized item, created but not yet
// completed, so that a test hands the view its query first.
struct Scene {
    QQuickWindow window;
    QQmlEngine engine;
    QQmlComponent component{&engine};
    QScopedPointer<QObject> root;
    QQuickItem *rootItem = nullptr;
    QQuickItem *view = nullptr;
    GroupViewState *state = nullptr;

    bool begin(QSize windowSize)
    {
        window.resize(windowSize);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The view reaches the library by name, as in the program.
        appRoot().exposeToViews(engine);
        component.setData("import QtQuick\nimport Vorlane\n"
                          "Item { property alias view: v; GroupView { id: v; anchors.fill: parent } }",
                          QUrl());
        if (!component.isReady()) {
            qWarning().noquote() << component.errorString();
            return false;
        }
        root.reset(component.beginCreate(engine.rootContext()));
        rootItem = qobject_cast<QQuickItem *>(root.data());
        if (!rootItem)
            return false;
        rootItem->setSize(QSizeF(0, 0));
        rootItem->setParentItem(window.contentItem());
        view = root->property("view").value<QQuickItem *>();
        state = view ? view->findChild<GroupViewState *>() : nullptr;
        return state != nullptr;
    }
};

class TestGroupViewLayout : public QObject
{
    Q_OBJECT
private slots:
    void cardsGetTheGridSize_data();
    void cardsGetTheGridSize();
    void refreshKeepsThePlace();
};

void TestGroupViewLayout::cardsGetTheGridSize_data()
{
    // When the width comes (before or after the answer), whether the view
    // is hidden while the answer comes, how long the query takes.
    QTest::addColumn<QString>("order");
    QTest::addColumn<int>("answerMs");
    for (int ms : {0, 5, 30}) {
        const QByteArray at = QByteArray::number(ms) + " ms";
        QTest::newRow("width first, " + at) << "width answer" << ms;
        QTest::newRow("answer first, " + at) << "answer width" << ms;
        QTest::newRow("hidden while answered, " + at) << "hide answer width show" << ms;
        QTest::newRow("width, then hidden, " + at) << "width hide answer show" << ms;
        QTest::newRow("width changes while loading, " + at) << "width narrow answer wide" << ms;
    }
}

void TestGroupViewLayout::cardsGetTheGridSize()
{
    QFETCH(QString, order);
    QFETCH(int, answerMs);
    Scene scene;
    QVERIFY(scene.begin(QSize(1200, 800)));
    QQuickItem *rootItem = scene.rootItem;
    QQuickItem *view = scene.view;
    GroupViewState *state = scene.state;

    bool answered = false;
    GroupViewConfig config = GroupViewConfig::Hist();
    config.requery = nullptr;
    config.query = [&answered, answerMs](LibraryIndex &, QString) -> QCoro::Task<GroupedList> {
        if (answerMs > 0) {
            QTimer timer;
            timer.start(answerMs);
            co_await timer;
        }
        answered = true;
        co_return GroupedList{{"a", "b"}, {group("a", 5), group("b", 3)}};
    };
    state->setConfig(config);
    scene.component.completeCreate();

    for (const QString &step : order.split(' ')) {
        if (step == "width")
            rootItem->setSize(QSizeF(1000, 700));
        else if (step == "narrow")
            rootItem->setSize(QSizeF(300, 700));
        else if (step == "wide")
            rootItem->setSize(QSizeF(1000, 700));
        else if (step == "hide")
            rootItem->setVisible(false);
        else if (step == "show")
            rootItem->setVisible(true);
        else if (step == "answer")
            QTRY_VERIFY(answered);
        // A turn of the event loop between steps, so the view sees each one
        // apart; nothing is waited for.
        QTest::qWait(1);
    }
    QTRY_COMPARE(state->status(), GroupViewState::Ready);
    // 1000 less 2 x 20 padding: 4 columns.
    QCOMPARE(state->columns(), 4);
    const auto cards = [&] {
        QList<QQuickItem *> found;
        for (QQuickItem *item : testsupport::itemsUnder(view))
            if (QByteArray(item->metaObject()->className()).startsWith("ImageCard") && item->isVisible())
                found.append(item);
        return found;
    };
    QTRY_COMPARE(cards().size(), 8);
    for (QQuickItem *card : cards()) {
        QCOMPARE(card->width(), state->cellWidth());
        QCOMPARE(card->height(), state->cellHeight());
    }
}

void TestGroupViewLayout::refreshKeepsThePlace()
{
    Scene scene;
    QVERIFY(scene.begin(QSize(1000, 700)));
    scene.rootItem->setSize(QSizeF(1000, 700));
    QQuickItem *view = scene.view;
    GroupViewState *state = scene.state;

    QList<NamedGroup> groups;
    for (int g = 0; g < 12; ++g)
        groups.append(group(QStringLiteral("g%1").arg(g), 8));
    GroupViewConfig config = GroupViewConfig::Hist();
    config.requery = nullptr;
    config.query = [&groups](LibraryIndex &, QString) -> QCoro::Task<GroupedList> { co_return GroupedList{{"x"}, groups}; };
    state->setConfig(config);
    scene.component.completeCreate();
    QTRY_COMPARE(state->status(), GroupViewState::Ready);

    // Scroll to the middle: the heading of group g6 at the top.
    QQuickItem *sections = testsupport::findItem(view, u"sections");
    QVERIFY(sections);
    const auto headingOf = [&](const QString &name) -> QQuickItem * {
        for (QQuickItem *item : testsupport::itemsUnder(sections))
            if (item->property("name").toString() == name && item->property("kind").toInt() == GroupRows::Heading)
                return item;
        return nullptr;
    };
    QMetaObject::invokeMethod(sections, "positionViewAtIndex", Q_ARG(int, 6 * 3), Q_ARG(int, 0 /* Beginning */));
    QTRY_VERIFY(headingOf("g6"));
    const double at = headingOf("g6")->mapToScene(QPointF()).y();

    // Two groups more at the top and one card more in g0: asked again, the
    // rows in view stay where they were.
    groups.prepend(group("new", 3));
    groups.prepend(group("newer", 1));
    groups[2].items.append(groups[2].items.first());
    state->refresh();
    QTRY_COMPARE(state->rows()->groups().size(), 14);
    // Once the view has laid the new rows out.
    QVERIFY(QQuickTest::qWaitForPolish(view->window(), 10000));
    QVERIFY(headingOf("g6"));
    QCOMPARE(headingOf("g6")->mapToScene(QPointF()).y(), at);
}

QTEST_MAIN(TestGroupViewLayout)
#include "tst_groupview_layout.moc"
