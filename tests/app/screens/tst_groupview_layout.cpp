// The group view laid out in a real scene: whatever the order in which its
// width, its visibility and its query's answer arrive, every card of the
// rows in view ends up with the grid's size; an answer that changed above
// the rows in view leaves those rows where they are on screen; and while a
// first index brings albums into groups all over the list, a user scrolling
// it with the wheel keeps the row at the top of the view where it is (and
// when the files listed before the index give way to their albums, the
// album of the files at the top stands in their place).
#include "library/mediarecords.h"
#include "screens/groupviewstate.h"

#include "approot.h"
#include "itemtree.h"

#include <QCoro/QCoroTimer>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QWheelEvent>
#include <QtQuickTest/quicktest.h>

#include <utility>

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

// A library as a first index brings it in: the albums of every year group
// (newest first, undated last) arrive one by one in an order of their own
// (the folders as the disk lists them), and each answer holds the albums
// arrived so far in the order the whole library shows them.
struct FirstIndex {
    QList<NamedGroup> library;
    QList<std::pair<int, int>> arrivals; // group, item

    explicit FirstIndex(QRandomGenerator &random)
    {
        const int years = 12 + int(random.bounded(20));
        for (int y = 0; y < years; ++y)
            library.append(group(y == years - 1 ? QStringLiteral("Undated") : QString::number(2025 - y),
                                 1 + int(random.bounded(14))));
        for (int g = 0; g < library.size(); ++g)
            for (int i = 0; i < library[g].items.size(); ++i)
                arrivals.append({g, i});
        for (qsizetype i = arrivals.size() - 1; i > 0; --i)
            std::swap(arrivals[i], arrivals[qsizetype(random.bounded(quint32(i + 1)))]);
    }

    // The answer once the first `count` albums have arrived.
    QList<NamedGroup> after(qsizetype count) const
    {
        QList<QList<bool>> in;
        for (const NamedGroup &g : library)
            in.append(QList<bool>(g.items.size(), false));
        for (qsizetype a = 0; a < count; ++a)
            in[arrivals[a].first][arrivals[a].second] = true;
        QList<NamedGroup> answer;
        for (int g = 0; g < library.size(); ++g) {
            NamedGroup shown{library[g].name, {}};
            for (int i = 0; i < library[g].items.size(); ++i)
                if (in[g][i])
                    shown.items.append(library[g].items[i]);
            if (!shown.items.isEmpty())
                answer.append(shown);
        }
        return answer;
    }
};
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

    // The cards' pictures (asked of the index or decoded from their files)
    // are let finish while the engine's image loader is there to take their
    // answers: one answered after it has gone is never deleted. On a busy
    // machine the loader may take its answers long after the decoding ends,
    // so the wait is for the answers to be gone, not for the decoders.
    ~Scene()
    {
        const QDeadlineTimer deadline(60000);
        const auto settled = [] {
            return appRoot().libraryIndex()->pendingCount() == 0
                && PictureFileProvider::answersInFlight() == 0;
        };
        while (!settled() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThreadPool::globalInstance()->waitForDone(10000);
        QCoreApplication::processEvents();
    }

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
    void wheelDuringFirstIndexKeepsTheTopRow();
    void listedFilesGiveWayToTheirAlbums();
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

void TestGroupViewLayout::wheelDuringFirstIndexKeepsTheTopRow()
{
    // A seed of the run's own unless one is given; printed on failure.
    const quint32 seed = qEnvironmentVariableIsSet("VORLANE_TEST_SEED")
                             ? quint32(qEnvironmentVariableIntValue("VORLANE_TEST_SEED"))
                             : QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    const FirstIndex index(random);
    const QByteArray seedText = "seed " + QByteArray::number(seed) + " (VORLANE_TEST_SEED)";

    Scene scene;
    QVERIFY(scene.begin(QSize(1000, 700)));
    scene.rootItem->setSize(QSizeF(1000, 700));
    GroupViewState *state = scene.state;
    QList<NamedGroup> answer = index.after(index.arrivals.size() / 5);
    // The albums tab, its query answering what the index holds so far.
    GroupViewConfig config = GroupViewConfig::Waves();
    config.requery = nullptr;
    config.query = [&answer](LibraryIndex &, QString) -> QCoro::Task<GroupedList> { co_return GroupedList{{"x"}, answer}; };
    state->setConfig(config);
    scene.component.completeCreate();
    QTRY_COMPARE(state->status(), GroupViewState::Ready);

    QQuickItem *sections = testsupport::findItem(scene.view, u"sections");
    QVERIFY(sections);
    QQuickWindow *window = sections->window();
    const QPointF wheelAt = sections->mapToScene(QPointF(sections->width() / 2, sections->height() / 2));
    // A notch down, a while after the one before as a hand turns a wheel.
    ulong wheelTime = 0;
    const auto notch = [&] {
        QWheelEvent event(wheelAt, window->mapToGlobal(wheelAt), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        event.setTimestamp(wheelTime += 150);
        QGuiApplication::sendEvent(window, &event);
    };
    // The row at the top edge of the view: its group, its kind and where it
    // stands on screen.
    struct Top {
        QString group;
        int kind = -1;
        double y = 0;
    };
    const auto top = [&] {
        const double edge = sections->mapToScene(QPointF()).y() + 1;
        Top found;
        for (QQuickItem *row : sections->property("contentItem").value<QQuickItem *>()->childItems()) {
            const double y = row->mapToScene(QPointF()).y();
            if (row->isVisible() && row->property("kind").isValid() && y <= edge && y + row->height() > edge)
                found = {row->property("name").toString(), row->property("kind").toInt(), y};
        }
        return found;
    };

    const int steps = 8;
    for (int step = 1; step <= steps; ++step) {
        // Two notches of the wheel, and the view comes to rest.
        notch();
        notch();
        QTRY_VERIFY(!sections->property("moving").toBool());
        QVERIFY(QQuickTest::qWaitForPolish(window, 10000));
        const Top before = top();
        QVERIFY2(!before.group.isNull(), seedText);

        // More albums arrive, above the view and below it.
        answer = index.after(index.arrivals.size() / 5 + (index.arrivals.size() * 4 / 5) * step / steps);
        state->refresh();
        QTRY_COMPARE(state->rows()->groups().size(), answer.size());
        QVERIFY(QQuickTest::qWaitForPolish(window, 10000));
        const Top after = top();
        const QByteArray what = seedText + ", step " + QByteArray::number(step) + ": the top row was of "
                                + before.group.toUtf8() + " at " + QByteArray::number(before.y) + ", now of "
                                + after.group.toUtf8() + " at " + QByteArray::number(after.y);
        QVERIFY2(after.group == before.group && after.kind == before.kind && qAbs(after.y - before.y) < 0.5, what);
    }
}

void TestGroupViewLayout::listedFilesGiveWayToTheirAlbums()
{
    // Before the first index the albums tab lists the files (one untitled
    // group); the index's first answer shows albums by year, each as one of
    // its songs. The album of the files at the top takes their place.
    const int albums = 40;
    QList<NamedGroup> answer{NamedGroup{QString(), {}}};
    QList<NamedGroup> found;
    for (int a = 0; a < albums; ++a) {
        for (int song = 0; song < 3; ++song) {
            IXD file;
            file.path = QStringLiteral("/m/album%1/%2.mp3").arg(a).arg(song);
            answer[0].items.append(file);
        }
        if (a % 8 == 0)
            found.append(NamedGroup{QString::number(2025 - a / 8), {}});
        found.last().items.append(answer[0].items[a * 3 + 1]);
    }
    Scene scene;
    QVERIFY(scene.begin(QSize(1000, 700)));
    scene.rootItem->setSize(QSizeF(1000, 700));
    GroupViewState *state = scene.state;
    GroupViewConfig config = GroupViewConfig::Waves();
    config.requery = nullptr;
    config.query = [&answer](LibraryIndex &, QString) -> QCoro::Task<GroupedList> { co_return GroupedList{{"x"}, answer}; };
    state->setConfig(config);
    scene.component.completeCreate();
    QTRY_COMPARE(state->status(), GroupViewState::Ready);
    QQuickItem *sections = testsupport::findItem(scene.view, u"sections");
    QVERIFY(sections);
    QQuickWindow *window = sections->window();
    const QPointF wheelAt = sections->mapToScene(QPointF(sections->width() / 2, sections->height() / 2));
    for (int notch = 0; notch < 6; ++notch) {
        QWheelEvent event(wheelAt, window->mapToGlobal(wheelAt), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        event.setTimestamp(ulong(150 * (notch + 1)));
        QGuiApplication::sendEvent(window, &event);
        QTRY_VERIFY(!sections->property("moving").toBool());
    }
    QVERIFY(QQuickTest::qWaitForPolish(window, 10000));
    // The row at the top edge: its items' folders, and where it stands.
    const auto top = [&]() -> std::pair<QStringList, double> {
        const double edge = sections->mapToScene(QPointF()).y() + 1;
        for (QQuickItem *row : sections->property("contentItem").value<QQuickItem *>()->childItems()) {
            const double y = row->mapToScene(QPointF()).y();
            QStringList folders;
            for (const QVariant &item : row->property("items").toList())
                folders << item.value<IDItem>().ixd.path.section(u'/', 0, -2);
            if (row->isVisible() && !folders.isEmpty() && y <= edge && y + row->height() > edge)
                return {folders, y};
        }
        return {};
    };
    const auto before = top();
    QVERIFY(!before.first.isEmpty());
    QVERIFY(before.first.first() != QLatin1String("/m/album0"));

    answer = found;
    state->refresh();
    QTRY_COMPARE(state->rows()->groups().size(), found.size());
    QVERIFY(QQuickTest::qWaitForPolish(window, 10000));
    const auto after = top();
    QVERIFY2(after.first.contains(before.first.first()),
             qPrintable(before.first.first() + QStringLiteral(" is not at the top, ") + after.first.join(u' ') + " is"));
    QVERIFY2(qAbs(after.second - before.second) < 1, qPrintable(QString::number(after.second)));
}

QTEST_MAIN(TestGroupViewLayout)
#include "tst_groupview_layout.moc"
