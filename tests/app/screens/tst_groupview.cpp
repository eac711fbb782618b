// The group view's rules: the grid for a table of widths, the rows a grouped
// list is laid out in and where the arrow keys move among their cards, the
// heading underline, and which of spinner, empty
// state and sections a query leads to, asked anew on every build and again,
// in place, when the index changes (the rows that stand are neither removed
// nor inserted anew).
#include "library/librarychanges.h"
#include "library/libraryindex.h"
#include "screens/adaptive.h"
#include "screens/gridmetrics.h"
#include "screens/groupviewstate.h"
#include "library/mediarecords.h"

#include "awaittask.h"

#include <QCoro/QCoroTimer>
#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <numeric>
#include <stdexcept>

namespace {

IXD item(const QString &path)
{
    IXD ixd;
    ixd.path = path;
    ixd.album = path;
    return ixd;
}

NamedGroup group(const QString &name, int items)
{
    NamedGroup g{name, {}};
    for (int i = 0; i < items; ++i)
        g.items.append(item(QStringLiteral("/m/%1/%2.mp3").arg(name.trimmed()).arg(i)));
    return g;
}

// A view over a query that answers after a short wait.
GroupViewConfig configAnswering(std::function<GroupedList()> answer, int *calls)
{
    GroupViewConfig config = GroupViewConfig::Waves();
    config.query = [answer, calls](LibraryIndex &, QString) -> QCoro::Task<GroupedList> {
        ++*calls;
        QTimer timer;
        timer.start(10);
        co_await timer;
        co_return answer();
    };
    config.requery = nullptr; // asked again through the same query
    return config;
}

}

class TestGroupView : public QObject
{
    Q_OBJECT
private slots:
    void gridForWidth_data();
    void gridForWidth();
    void viewGridLeavesSidePadding();
    void rowsOfGroups();
    void arrowSteps_data();
    void arrowSteps();
    void underline();
    void status_data();
    void status();
    void everyBuildAsksAgain();
    void withoutAnIndexNothingIsAsked();
    void updateInPlace_data();
    void updateInPlace();
    void updatesKeepWhatStands();
    void refreshFollowsTheIndex();
    void historyFollowsOpenedItems();
    void desktopBreakpoint_data();
    void desktopBreakpoint();

private:
    // The index the views are handed; their queries never ask it.
    LibraryIndex m_index;
};

void TestGroupView::gridForWidth_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("aspect");
    QTest::addColumn<int>("columns");
    QTest::addColumn<double>("cellWidth");

    QTest::newRow("nothing") << 0.0 << 1.0 << 1 << 0.0;
    QTest::newRow("narrow") << 120.0 << 1.0 << 1 << 120.0;
    QTest::newRow("one full cell") << 300.0 << 1.0 << 1 << 300.0;
    QTest::newRow("a hair wider") << 300.2 << 1.0 << 2 << 149.9;
    QTest::newRow("two full cells") << 600.4 << 0.75 << 2 << 300.0;
    QTest::newRow("past two") << 601.0 << 0.75 << 3 << (601.0 - 0.8) / 3;
    QTest::newRow("1230 window less padding") << 1190.0 << 1.0 << 4 << (1190.0 - 1.2) / 4;
    QTest::newRow("wide") << 2000.0 << 0.75 << 7 << (2000.0 - 2.4) / 7;
}

void TestGroupView::gridForWidth()
{
    QFETCH(double, width);
    QFETCH(double, aspect);
    QFETCH(int, columns);
    QFETCH(double, cellWidth);

    const GridMetrics grid = GridMetrics::forWidth(width, aspect);
    QCOMPARE(grid.columns, columns);
    QVERIFY(qAbs(grid.cellWidth - cellWidth) < 1e-9);
    QVERIFY(qAbs(grid.cellHeight - cellWidth / aspect) < 1e-9);
    // The fewest columns: one column less would make a cell too wide.
    QVERIFY(grid.cellWidth <= GridMetrics::maxCellWidth);
    if (columns > 1)
        QVERIFY((width - (columns - 2) * GridMetrics::spacing) / (columns - 1) > GridMetrics::maxCellWidth);
}

void TestGroupView::viewGridLeavesSidePadding()
{
    // History: 20 padding each side, so 640.4 wide leaves 600.4 for the grid.
    GroupViewState history;
    history.setConfig(GroupViewConfig::Hist());
    history.setWidth(600.4 + 40);
    QCOMPARE(history.columns(), 2);
    QCOMPARE(history.cellWidth(), 300.0);
    QCOMPARE(history.cellHeight(), 300.0);
    QCOMPARE(history.cardMargin(), 0.0);
    QCOMPARE(history.headingMarginBottom(), 0.0);

    // Albums: no padding, the roomy margins inside the cells.
    GroupViewState albums;
    albums.setConfig(GroupViewConfig::Waves());
    albums.setWidth(640.4);
    QCOMPARE(albums.columns(), 3);
    QCOMPARE(albums.cellHeight(), albums.cellWidth() / 0.75);
    QCOMPARE(albums.cardMargin(), 20.0);
    QCOMPARE(albums.cardMarginBottom(), 0.0);
    QCOMPARE(albums.headingMargin(), 20.0);
    QCOMPARE(albums.headingMarginBottom(), 4.0);
}

void TestGroupView::rowsOfGroups()
{
    GroupRows rows;
    rows.setColumns(2);
    rows.setGroups({group("2024", 3), group("empty", 0), group("2023", 4)});

    // heading, 2, 1 | heading | heading, 2, 2
    const QList<int> kinds{GroupRows::Heading, GroupRows::Cards, GroupRows::Cards, GroupRows::Heading,
                           GroupRows::Heading, GroupRows::Cards, GroupRows::Cards};
    const QList<int> sizes{0, 2, 1, 0, 0, 2, 2};
    QCOMPARE(rows.rowCount(), kinds.size());
    for (int r = 0; r < kinds.size(); ++r) {
        const QModelIndex index = rows.index(r);
        QCOMPARE(rows.data(index, GroupRows::KindRole).toInt(), kinds[r]);
        QCOMPARE(rows.data(index, GroupRows::ItemsRole).toList().size(), sizes[r]);
    }
    // Items come as records with their Shower, in order.
    const QVariantList second = rows.data(rows.index(2), GroupRows::ItemsRole).toList();
    const IDItem lastItem = second.first().value<IDItem>();
    QCOMPARE(lastItem.ixd.path, QStringLiteral("/m/2024/2.mp3"));
    QCOMPARE(lastItem.shower.path, lastItem.ixd.path);
    QCOMPARE(lastItem.shower.provider.scheme(), QStringLiteral("image"));

    // A new column count lays the same groups out again.
    rows.setColumns(3);
    QCOMPARE(rows.rowCount(), 1 + 1 + 1 + 1 + 2);
}

void TestGroupView::arrowSteps_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QPoint>("to"); // (column, row); (-1, -1) for none
    const QPoint none(-1, -1);
    const int plain = Qt::NoModifier;
    // Rows, with 2 columns: 0 heading, 1 [a b], 2 [c] | 3 heading (empty)
    // | 4 heading, 5 [d e], 6 [f g].
    QTest::newRow("right within a row") << 1 << 0 << int(Qt::Key_Right) << plain << QPoint(1, 1);
    QTest::newRow("right at a row's end wraps") << 1 << 1 << int(Qt::Key_Right) << plain << QPoint(0, 2);
    QTest::newRow("right into the next group") << 2 << 0 << int(Qt::Key_Right) << plain << QPoint(0, 5);
    QTest::newRow("right past the last card") << 6 << 1 << int(Qt::Key_Right) << plain << none;
    QTest::newRow("left within a row") << 5 << 1 << int(Qt::Key_Left) << plain << QPoint(0, 5);
    QTest::newRow("left at a row's start wraps back") << 5 << 0 << int(Qt::Key_Left) << plain << QPoint(0, 2);
    QTest::newRow("left before the first card") << 1 << 0 << int(Qt::Key_Left) << plain << none;
    QTest::newRow("down keeps the column") << 5 << 1 << int(Qt::Key_Down) << plain << QPoint(1, 6);
    QTest::newRow("down to a shorter row") << 1 << 1 << int(Qt::Key_Down) << plain << QPoint(0, 2);
    QTest::newRow("down over the headings") << 2 << 0 << int(Qt::Key_Down) << plain << QPoint(0, 5);
    QTest::newRow("down from the last row") << 6 << 0 << int(Qt::Key_Down) << plain << none;
    QTest::newRow("up over the headings") << 5 << 1 << int(Qt::Key_Up) << plain << QPoint(0, 2);
    QTest::newRow("up from the first row") << 1 << 1 << int(Qt::Key_Up) << plain << none;
    QTest::newRow("keypad arrow") << 1 << 0 << int(Qt::Key_Right) << int(Qt::KeypadModifier) << QPoint(1, 1);
    QTest::newRow("with Shift") << 1 << 0 << int(Qt::Key_Right) << int(Qt::ShiftModifier) << none;
    QTest::newRow("with Ctrl") << 5 << 0 << int(Qt::Key_Down) << int(Qt::ControlModifier) << none;
    QTest::newRow("no arrow") << 1 << 0 << int(Qt::Key_Tab) << plain << none;
    QTest::newRow("from a heading") << 0 << 0 << int(Qt::Key_Down) << plain << none;
    QTest::newRow("from past a row's cards") << 2 << 1 << int(Qt::Key_Left) << plain << none;
    QTest::newRow("from past the rows") << 7 << 0 << int(Qt::Key_Up) << plain << none;
}

void TestGroupView::arrowSteps()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QPoint, to);
    GroupRows rows;
    rows.setColumns(2);
    rows.setGroups({group("2024", 3), group("empty", 0), group("2023", 4)});
    QCOMPARE(rows.rowCount(), 7);
    QCOMPARE(rows.step(row, column, key, modifiers), to);
}

void TestGroupView::underline()
{
    GroupRows rows;
    rows.setGroups({group(" ", 1), group("2024", 1), group("", 1)});
    QCOMPARE(rows.data(rows.index(0), GroupRows::UnderlinedRole).toBool(), false);
    QCOMPARE(rows.data(rows.index(2), GroupRows::UnderlinedRole).toBool(), true);
    QCOMPARE(rows.data(rows.index(4), GroupRows::UnderlinedRole).toBool(), true);
    // The untitled group's grid is still shown.
    QCOMPARE(rows.data(rows.index(1), GroupRows::KindRole).toInt(), int(GroupRows::Cards));
}

void TestGroupView::status_data()
{
    QTest::addColumn<int>("outcome"); // 0 groups, 1 no groups, 2 failure, 3 only empty groups
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("rows");
    QTest::newRow("groups") << 0 << int(GroupViewState::Ready) << 4;
    QTest::newRow("no groups") << 1 << int(GroupViewState::Empty) << 0;
    QTest::newRow("failed") << 2 << int(GroupViewState::Empty) << 0;
    QTest::newRow("a group without items") << 3 << int(GroupViewState::Ready) << 1;
}

void TestGroupView::status()
{
    QFETCH(int, outcome);
    QFETCH(int, status);
    QFETCH(int, rows);

    int calls = 0;
    GroupViewState view;
    view.setIndex(&m_index);
    view.setConfig(configAnswering(
        [outcome] {
            switch (outcome) {
            case 0: return GroupedList{{"2024"}, {group("2024", 2), group(" ", 1)}};
            case 1: return GroupedList{{"2024"}, {}};
            case 2: throw std::runtime_error("index gone");
            default: return GroupedList{{"x"}, {group("x", 0)}};
            }
        },
        &calls));
    view.setWidth(1000);
    view.componentComplete();
    QCOMPARE(view.status(), GroupViewState::Loading);
    QTRY_COMPARE(int(view.status()), status);
    QCOMPARE(view.rows()->rowCount(), rows);
}

void TestGroupView::everyBuildAsksAgain()
{
    int calls = 0;
    int answers = 0;
    const GroupViewConfig config = configAnswering(
        [&answers] {
            ++answers;
            return GroupedList{{"a"}, {group("a", 1)}};
        },
        &calls);
    for (int build = 1; build <= 2; ++build) {
        GroupViewState view;
        view.setIndex(&m_index);
        view.setConfig(config);
        view.componentComplete();
        QTRY_COMPARE(view.status(), GroupViewState::Ready);
        QCOMPARE(calls, build);
    }
    // A view gone before its answer came leaves the answer unused.
    {
        GroupViewState view;
        view.setIndex(&m_index);
        view.setConfig(config);
        view.componentComplete();
    }
    QTRY_COMPARE(calls, 3);
    // Its answer comes back after it went.
    QTRY_COMPARE(answers, 3);
}

void TestGroupView::withoutAnIndexNothingIsAsked()
{
    int calls = 0;
    GroupViewState view;
    view.setConfig(configAnswering([] { return GroupedList{{"a"}, {group("a", 1)}}; }, &calls));
    view.componentComplete();
    QCOMPARE(view.status(), GroupViewState::Empty);
    testsupport::awaitTask(view.refresh());
    QCoreApplication::processEvents(); // what the refresh queued, if anything
    QCOMPARE(calls, 0);
    QCOMPARE(view.status(), GroupViewState::Empty);
}

// Each group as "name:items", e.g. "2024:3 2023:2".
QList<NamedGroup> groupsOf(const QString &text)
{
    QList<NamedGroup> groups;
    for (const QString &part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList nameCount = part.split(QLatin1Char(':'));
        groups.append(group(nameCount[0], nameCount[1].toInt()));
    }
    return groups;
}

// Whether the rows read exactly as a fresh layout of `groups` would.
bool readsAsFresh(const GroupRows &rows, const QList<NamedGroup> &groups, int columns)
{
    GroupRows fresh;
    fresh.setColumns(columns);
    fresh.setGroups(groups);
    if (rows.rowCount() != fresh.rowCount())
        return false;
    for (int r = 0; r < fresh.rowCount(); ++r)
        for (int role : {int(GroupRows::KindRole), int(GroupRows::NameRole), int(GroupRows::ItemsRole),
                         int(GroupRows::FirstItemRole)})
            if (rows.data(rows.index(r), role) != fresh.data(fresh.index(r), role))
                return false;
    return true;
}

void TestGroupView::updateInPlace_data()
{
    // Two columns; the notices the model gives, in order: rows removed (-),
    // inserted (+) and changed (~), first..last.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("notices");
    QTest::newRow("equal") << "a:3 b:2" << "a:3 b:2" << "";
    QTest::newRow("item added at the end") << "a:3 b:2" << "a:3 b:3" << "+5..5";
    QTest::newRow("item added to a full row") << "a:3 b:2" << "a:4 b:2" << "~2..2";
    QTest::newRow("group added at the top") << "a:3 b:2" << "new:1 a:3 b:2" << "+0..1";
    QTest::newRow("group gone in the middle") << "a:1 b:2 c:1" << "a:1 c:1" << "-2..3";
    QTest::newRow("everything new") << "a:1" << "b:1" << "-0..1 +0..1";
    QTest::newRow("all gone") << "a:2" << "" << "-0..1";
    // As a first index brings albums in: above, between and below the rows
    // of the group in the middle, which stand.
    QTest::newRow("albums above and below") << "a:2 b:3 c:1" << "a:3 b:3 n:1 c:2" << "+2..2 +6..7 ~9..9";
    QTest::newRow("a group loses rows") << "a:5 b:1" << "a:2 b:1" << "-2..3";
    QTest::newRow("groups change places") << "a:1 b:1" << "b:1 a:1" << "-2..3 +0..1";
    QTest::newRow("a name twice") << "a:1 a:2" << "a:1 a:3" << "+4..4";
}

void TestGroupView::updateInPlace()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, notices);

    GroupRows rows;
    rows.setColumns(2);
    rows.setGroups(groupsOf(before));
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
    QStringList told;
    const auto note = [&](QChar kind) {
        return [&told, kind](const QModelIndex &first, const QModelIndex &last) {
            told << kind + QString::number(first.row()) + QStringLiteral("..") + QString::number(last.row());
        };
    };
    const auto range = [&](QChar kind) {
        return [&told, kind](const QModelIndex &, int first, int last) {
            told << kind + QString::number(first) + QStringLiteral("..") + QString::number(last);
        };
    };
    connect(&rows, &QAbstractItemModel::rowsRemoved, this, range(u'-'));
    connect(&rows, &QAbstractItemModel::rowsInserted, this, range(u'+'));
    connect(&rows, &QAbstractItemModel::dataChanged, this, note(u'~'));

    rows.updateGroups(groupsOf(after));

    QCOMPARE(resets.size(), 0);
    QCOMPARE(told.join(u' '), notices);
    // Whatever was kept, the rows read exactly as a fresh layout would.
    QVERIFY(readsAsFresh(rows, groupsOf(after), 2));
}

void TestGroupView::updatesKeepWhatStands()
{
    // Random libraries of year groups, and a second answer for each: grown
    // as an index grows it (albums and groups added anywhere), or another
    // one altogether. A seed of the run's own unless one is given.
    const quint32 seed = qEnvironmentVariableIsSet("VORLANE_TEST_SEED")
                             ? quint32(qEnvironmentVariableIntValue("VORLANE_TEST_SEED"))
                             : QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    const auto some = [&](const QList<QList<bool>> &within) {
        QList<QList<bool>> chosen;
        for (const QList<bool> &group : within) {
            chosen.append(QList<bool>());
            for (bool in : group)
                chosen.last().append(in && random.bounded(3) > 0);
        }
        return chosen;
    };
    const auto groupsFrom = [](const QList<QList<bool>> &chosen) {
        QList<NamedGroup> groups;
        for (int g = 0; g < chosen.size(); ++g) {
            NamedGroup shown{g == 7 ? QStringLiteral("Undated") : QString::number(2025 - g), {}};
            for (int i = 0; i < chosen[g].size(); ++i)
                if (chosen[g][i])
                    shown.items.append(item(QStringLiteral("/m/%1/%2.mp3").arg(g).arg(i)));
            if (!shown.items.isEmpty())
                groups.append(shown);
        }
        return groups;
    };
    const QList<QList<bool>> everything(8, QList<bool>(10, true));
    for (int round = 0; round < 300; ++round) {
        const QByteArray where = "seed " + QByteArray::number(seed) + " (VORLANE_TEST_SEED), round "
                                 + QByteArray::number(round);
        const bool grows = round % 2 == 0;
        const QList<QList<bool>> later = some(everything);
        const QList<NamedGroup> before = groupsFrom(grows ? some(later) : some(everything));
        const QList<NamedGroup> after = groupsFrom(later);
        const int columns = 1 + int(random.bounded(4));

        GroupRows rows;
        rows.setColumns(columns);
        rows.setGroups(before);
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Which row of before each row is now (-1: inserted), as a list
        // following the notices sees it.
        QList<int> was(rows.rowCount());
        std::iota(was.begin(), was.end(), 0);
        QList<std::pair<QVariant, QVariant>> shown; // kind, name of each row before
        for (int r = 0; r < rows.rowCount(); ++r)
            shown.append({rows.data(rows.index(r), GroupRows::KindRole), rows.data(rows.index(r), GroupRows::NameRole)});
        int removed = 0;
        connect(&rows, &QAbstractItemModel::rowsRemoved, this, [&](const QModelIndex &, int first, int last) {
            was.remove(first, last - first + 1);
            removed += last - first + 1;
        });
        connect(&rows, &QAbstractItemModel::rowsInserted, this,
                [&](const QModelIndex &, int first, int last) { was.insert(first, last - first + 1, -1); });

        rows.updateGroups(after);
        if (QTest::currentTestFailed())
            QFAIL(where);

        QVERIFY2(readsAsFresh(rows, after, columns), where);
        QCOMPARE(was.size(), rows.rowCount());
        // A row that stood shows the same group, heading or cards, as before.
        for (int r = 0; r < rows.rowCount(); ++r) {
            if (was[r] < 0)
                continue;
            QVERIFY2(rows.data(rows.index(r), GroupRows::KindRole) == shown[was[r]].first, where);
            QVERIFY2(rows.data(rows.index(r), GroupRows::NameRole) == shown[was[r]].second, where);
        }
        // Grown, nothing of what was there goes.
        if (grows)
            QVERIFY2(removed == 0, where);
    }
}

void TestGroupView::refreshFollowsTheIndex()
{
    int calls = 0;
    int answers = 0;
    int albums = 1;
    bool fail = false;
    GroupViewState view;
    view.setIndex(&m_index);
    view.setConfig(configAnswering(
        [&] {
            ++answers;
            if (fail)
                throw std::runtime_error("index busy");
            return GroupedList{{"2024"}, {group("2024", albums)}};
        },
        &calls));
    LibraryChanges changes;
    view.setChanges(&changes);
    view.setWidth(1000);
    view.componentComplete();
    QTRY_COMPARE(view.status(), GroupViewState::Ready);
    QCOMPARE(view.rows()->rowCount(), 2);

    QSignalSpy status(&view, &GroupViewState::statusChanged);
    QSignalSpy resets(view.rows(), &QAbstractItemModel::modelReset);
    QSignalSpy inserts(view.rows(), &QAbstractItemModel::rowsInserted);

    // The index changed: asked again, the new answer shown in place, no
    // spinner on the way.
    albums = 5;
    emit changes.indexChanged();
    QTRY_COMPARE(calls, 2);
    QTRY_COMPARE(view.rows()->groups().value(0).items.size(), 5);
    QCOMPARE(status.size(), 0);
    QCOMPARE(resets.size(), 0);
    QCOMPARE(inserts.size(), 1);

    // Changes while a query runs are asked once more when it ends, not once each.
    albums = 6;
    emit changes.indexChanged();
    emit changes.indexChanged();
    emit changes.indexChanged();
    QTRY_COMPARE(view.rows()->groups().value(0).items.size(), 6);
    QTRY_COMPARE(calls, 4);

    // A failed second look keeps what is shown.
    fail = true;
    emit changes.indexChanged();
    QTRY_COMPARE(calls, 5);
    QTRY_COMPARE(answers, 5);
    QCOMPARE(view.status(), GroupViewState::Ready);
    QCOMPARE(view.rows()->groups().value(0).items.size(), 6);

    // An opened item moves only the history: no query is to start, neither
    // at once (a query counts its call as it is made) nor after the current
    // event.
    emit changes.historyChanged();
    QCoreApplication::processEvents();
    QCOMPARE(calls, 5);
}

void TestGroupView::historyFollowsOpenedItems()
{
    int calls = 0;
    QList<NamedGroup> history{group(" ", 1)};
    GroupViewConfig config = configAnswering([&] { return GroupedList{{" "}, history}; }, &calls);
    config.followsOpened = true;
    GroupViewState view;
    view.setIndex(&m_index);
    view.setConfig(config);
    LibraryChanges changes;
    view.setChanges(&changes);
    view.componentComplete();
    QTRY_COMPARE(view.status(), GroupViewState::Ready);

    history[0].items.prepend(item(QStringLiteral("/elsewhere/opened.mp3")));
    changes.noteOpened();
    QTRY_COMPARE(view.rows()->groups().value(0).items.value(0).path, QStringLiteral("/elsewhere/opened.mp3"));
    QCOMPARE(calls, 2);
}

void TestGroupView::desktopBreakpoint_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<QRectF>("hinge");
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<bool>("foldable");
    QTest::newRow("1023") << 1023.0 << QRectF() << false << false;
    QTest::newRow("1024") << 1024.0 << QRectF() << true << false;
    QTest::newRow("wide, vertical hinge") << 2000.0 << QRectF(990, 0, 20, 1000) << false << true;
    QTest::newRow("wide, horizontal hinge") << 2000.0 << QRectF(0, 490, 2000, 20) << true << false;
}

void TestGroupView::desktopBreakpoint()
{
    QFETCH(double, width);
    QFETCH(QRectF, hinge);
    QFETCH(bool, desktop);
    QFETCH(bool, foldable);
    QCOMPARE(Adaptive::isDisplayDesktop(width, hinge), desktop);
    QCOMPARE(Adaptive::isDisplayFoldable(hinge), foldable);
    // The home keeps clear of the system insets only when not desktop-sized.
    if (hinge.isNull())
        QCOMPARE(Adaptive::homeInset(width, 24), desktop ? 0.0 : 24.0);
}

QTEST_GUILESS_MAIN(TestGroupView)
#include "tst_groupview.moc"
