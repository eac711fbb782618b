// The strip's arithmetic and rules: the 40 extra cells and centring, which
// entry starts marked, taps and arrow steps (with the shared mark and the
// overlay flag), the spring-back after a scroll, and the long press.
#include "frame/overlays.h"
#include "images/imagerangestate.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>

namespace {


constexpr double view = 690; // ten cells

}

// Each test builds one or more strips with strip(), which sets the inputs but does not call
// begin(), so a test that needs the starting mark calls begin() itself. The strips hold pointers
// to the two members below and are locals of the test functions, so they are gone before the
// members are. Entry numbers count from 0 in the list, while cell numbers also count the blank
// cells in front, so entry 2 is cell 22.
class TestImageRange : public QObject
{
    Q_OBJECT
    // A strip sharing the test's mark and overlay flag, as the views' strips
    // share the application's.
    std::unique_ptr<ImageRangeState> strip(const QStringList &paths, QVariant index = {}, QString nowPlaying = {})
    {
        auto state = std::make_unique<ImageRangeState>();
        state->setFileRange(&m_range);
        state->setOverlays(&m_overlays);
        QVariantList showers;
        for (const QString &path : paths)
            showers.append(path);
        state->setShowers(showers);
        // The same width that view is based on: ten cells of 69 make 690. The literal offsets in
        // the tests rest on this number, so the two have to change together.
        state->setCellWidth(69);
        state->setIndex(index);
        state->setNowPlayingPath(nowPlaying);
        return state;
    }

    // Each strip made by strip() points at this one mark and this one overlay flag, so what one
    // strip writes another reads, and it would also last into the next test without init().
    FileRange m_range;
    Overlays m_overlays{nullptr};

private slots:
    void init();
    void cells_data();
    void cells();
    void startMark_data();
    void startMark();
    void emptyStripCentresCell19();
    void oneEntrySpringsBack();
    void arrowSteps_data();
    void arrowSteps();
    void tapSelectsAndMarks();
    void longPressOnlyFrames();
    void stepKeys_data();
    void stepKeys();
    void markIsSharedAndClearedWithTheStrip();
    void newListChangesOnlyTheRowsThatChanged_data();
    void newListChangesOnlyTheRowsThatChanged();
    void markFollowsANewList_data();
    void markFollowsANewList();
};

// Qt Test runs this before every test function and every data row. Without it the overlay flag
// raised by an arrow step would still be up in tapSelectsAndMarks, which checks that it is down.
void TestImageRange::init()
{
    m_range.setMarked(-1);
    m_overlays.setKeepOverlay(false);
}

void TestImageRange::cells_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("cellCount");
    QTest::addColumn<int>("firstCell");
    QTest::addColumn<int>("lastCell");
    // With no entries the last cell is one before the first, 19 against 20, so the range is empty
    // without a special case. Otherwise the last cell is the first plus n - 1: for seven entries
    // 20 + 7 - 1 = 26, with 20 blank cells behind it making 47.
    QTest::newRow("empty") << 0 << 40 << 20 << 19;
    QTest::newRow("one") << 1 << 41 << 20 << 20;
    QTest::newRow("two") << 2 << 42 << 20 << 21;
    QTest::newRow("seven") << 7 << 47 << 20 << 26;
    QTest::newRow("a thousand") << 1000 << 1040 << 20 << 1019;
}

void TestImageRange::cells()
{
    QFETCH(int, n);
    QStringList paths;
    for (int i = 0; i < n; ++i)
        paths << QStringLiteral("/p/%1.png").arg(i);
    auto s = strip(paths);
    QTEST(s->cellCount(), "cellCount");
    QTEST(s->firstCell(), "firstCell");
    QTEST(s->lastCell(), "lastCell");
    // The cells just outside both ends must be blank. For the empty strip these are cells 19 and
    // 20, so this also checks that neither is taken for an entry.
    QVERIFY(!s->isEntry(s->firstCell() - 1));
    QVERIFY(!s->isEntry(s->lastCell() + 1));
    if (n > 0) {
        QCOMPARE(s->entryAt(s->firstCell()).path, QStringLiteral("/p/0.png"));
        QCOMPARE(s->entryAt(s->lastCell()).path, paths.last());
    }
}

void TestImageRange::startMark_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QVariant>("index");
    QTest::addColumn<QString>("nowPlaying");
    QTest::addColumn<int>("marked");
    const QStringList abca{"/a.mp3", "/b.mp3", "/c.mp3", "/a.mp3"};
    QTest::newRow("no index: now playing") << abca << QVariant() << "/c.mp3" << 2;
    // A path listed twice is marked at its first place, so /a.mp3 gives entry 0 and not 3.
    QTest::newRow("no index: now playing listed twice") << abca << QVariant() << "/a.mp3" << 0;
    QTest::newRow("no index: not listed") << abca << QVariant() << "/z.mp3" << -1;
    QTest::newRow("index") << abca << QVariant(1) << "/c.mp3" << 1;
    // The index names the second /a.mp3, but the mark lands on the first entry with that path, 0.
    QTest::newRow("index at the second copy") << abca << QVariant(3) << "" << 0;
    // An index that is given but out of range leaves nothing marked. It does not fall back to the
    // playing file, though /c.mp3 is in the list; only an invalid QVariant lets the playing path
    // decide.
    QTest::newRow("negative index") << abca << QVariant(-1) << "/c.mp3" << -1;
    QTest::newRow("index past the end") << abca << QVariant(4) << "" << -1;
}

void TestImageRange::startMark()
{
    QFETCH(QStringList, paths);
    QFETCH(QVariant, index);
    QFETCH(QString, nowPlaying);
    QFETCH(int, marked);
    auto s = strip(paths, index, nowPlaying);
    // begin() returns the cell to centre. With nothing marked the sum is 20 - 1 = 19, the blank
    // cell just before the first entry, so the same formula holds for every row.
    QCOMPARE(s->begin(), s->firstCell() + marked);
    QCOMPARE(s->marked(), marked);
}

void TestImageRange::emptyStripCentresCell19()
{
    auto s = strip({});
    QCOMPARE(s->begin(), 19);
    // The offset puts the middle of the cell at the middle of the view: 19 * 69 = 1311, less half
    // the view 345, plus half a cell 34.5, gives 1000.5.
    QCOMPARE(s->offsetFor(19, view), 19 * 69 - view / 2 + 69 / 2.0);
    // No entries: no spring-back, wherever the strip was dragged.
    QVERIFY(std::isnan(s->springBack(0, view)));
    // NaN is the answer for "stay where you are". It can't be mistaken for an offset, as 0 or a
    // negative number could.
    QVERIFY(std::isnan(s->springBack(5000, view)));
}

void TestImageRange::oneEntrySpringsBack()
{
    auto s = strip({"/only.png"}, 0);
    QCOMPARE(s->begin(), 20);
    // Here 20 * 69 - 345 + 34.5 = 1069.5. With one entry the first and last centring are the same,
    // so this is the only place the strip may rest, and a drag of 300 to either side returns to
    // it.
    const double centred = s->offsetFor(20, view);
    QCOMPARE(s->springBack(centred - 300, view), centred);
    QCOMPARE(s->springBack(centred + 300, view), centred);
    QVERIFY(std::isnan(s->springBack(centred, view)));

    // With several entries anything between the first and last centring
    // may stay.
    auto three = strip({"/a.png", "/b.png", "/c.png"}, 0);
    // The three entries centre at 1069.5, 1138.5 and 1207.5. An offset of 1148.5 lies between the
    // ends and stays, though no cell is centred there; 1208.5 is one past the last and goes back
    // to 1207.5.
    QVERIFY(std::isnan(three->springBack(three->offsetFor(21, view) + 10, view)));
    QCOMPARE(three->springBack(three->offsetFor(22, view) + 1, view), three->offsetFor(22, view));
}

void TestImageRange::arrowSteps_data()
{
    QTest::addColumn<int>("start"); // the index, -1 for none marked
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("cell"); // -1: nothing happens
    QTest::addColumn<int>("marked");
    // Without a mark the step starts from the blank cell before the first entry, so Right reaches
    // entry 0 in cell 20 and Left has nowhere to go.
    QTest::newRow("no mark, Right: the first") << -1 << 1 << 20 << 0;
    QTest::newRow("no mark, Left: nothing") << -1 << -1 << -1 << -1;
    QTest::newRow("Right in the middle") << 1 << 1 << 22 << 2;
    QTest::newRow("Left in the middle") << 1 << -1 << 20 << 0;
    QTest::newRow("Right on the last") << 2 << 1 << -1 << 2;
    QTest::newRow("Left on the first") << 0 << -1 << -1 << 0;
}

void TestImageRange::arrowSteps()
{
    QFETCH(int, start);
    QFETCH(int, step);
    QFETCH(int, cell);
    QFETCH(int, marked);
    // The number becomes a valid QVariant, so -1 is an index that matches no entry, not a missing
    // index. That is how the unmarked rows get their start.
    auto s = strip({"/a.png", "/b.png", "/c.png"}, start);
    s->begin();
    // The spy is made after begin(), so only signals from the step itself are counted.
    QSignalSpy selected(s.get(), &ImageRangeState::select);
    QCOMPARE(s->next(step), cell);
    QCOMPARE(s->marked(), marked);
    // A step that finds no entry returns -1, leaves the mark and emits nothing. One that moves
    // emits select once, with the entry number and not the cell.
    QCOMPARE(selected.count(), cell < 0 ? 0 : 1);
    if (cell >= 0)
        QCOMPARE(selected.first().first().toInt(), marked);
    // Every step keeps the overlays shown, also one that goes nowhere.
    QVERIFY(m_overlays.keepOverlay());
}

void TestImageRange::tapSelectsAndMarks()
{
    auto s = strip({"/a.png", "/b.png", "/c.png"}, 0);
    s->begin();
    QSignalSpy selected(s.get(), &ImageRangeState::select);
    // tap() takes an entry number and returns its cell, here 20 + 2 = 22, for the view to centre.
    QCOMPARE(s->tap(2), 22);
    QCOMPARE(s->marked(), 2);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.first().first().toInt(), 2);
    // Unlike an arrow step, a tap leaves the overlay flag alone.
    QVERIFY(!m_overlays.keepOverlay());
}

void TestImageRange::longPressOnlyFrames()
{
    auto s = strip({"/a.png", "/b.png"}, 1);
    s->begin();
    QSignalSpy selected(s.get(), &ImageRangeState::select);
    QSignalSpy framed(s.get(), &ImageRangeState::framedChanged);
    // Each long press flips the frame, so two of them end where they began with two change
    // signals, and neither selects nor moves the mark.
    s->longPress();
    QVERIFY(s->framed());
    s->longPress();
    QVERIFY(!s->framed());
    QCOMPARE(framed.count(), 2);
    QCOMPARE(selected.count(), 0);
    QCOMPARE(s->marked(), 1);
}

void TestImageRange::stepKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("step");
    QTest::newRow("Right") << int(Qt::Key_Right) << 0 << 1;
    QTest::newRow("Left") << int(Qt::Key_Left) << 0 << -1;
    // The keypad modifier has to be ignored, because Qt sets it for the ordinary arrow keys too on
    // macOS.
    QTest::newRow("Right on the keypad") << int(Qt::Key_Right) << int(Qt::KeypadModifier) << 1;
    // Any of these four modifiers turns the arrow into no step, answered as 0, which leaves the
    // combination free for other shortcuts.
    QTest::newRow("Ctrl+Right") << int(Qt::Key_Right) << int(Qt::ControlModifier) << 0;
    QTest::newRow("Shift+Left") << int(Qt::Key_Left) << int(Qt::ShiftModifier) << 0;
    QTest::newRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier) << 0;
    QTest::newRow("Meta+Right") << int(Qt::Key_Right) << int(Qt::MetaModifier) << 0;
    QTest::newRow("Up") << int(Qt::Key_Up) << 0 << 0;
}

void TestImageRange::stepKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QTEST(ImageRangeState::stepForKey(key, modifiers), "step");
}

void TestImageRange::markIsSharedAndClearedWithTheStrip()
{
    auto first = strip({"/a.png", "/b.png"}, 1);
    first->begin();
    // A second strip sees (and may move) the same mark.
    auto second = strip({"/a.png", "/b.png", "/c.png"});
    // The second strip was given no index and begin() was not called on it, so the 1 can only come
    // from the shared mark.
    QCOMPARE(second->marked(), 1);
    QSignalSpy firstMarked(first.get(), &ImageRangeState::markedChanged);
    // The step goes to entry 2, which only the second strip has. The first still reports 2 and
    // signals the change once: the mark is a plain number in the shared range, not checked against
    // each strip's own list.
    second->next(1);
    QCOMPARE(first->marked(), 2);
    QCOMPARE(firstMarked.count(), 1);
    // Destroying any strip clears the shared mark, also for strips that are still alive.
    second.reset();
    QCOMPARE(first->marked(), -1);
}

namespace {
// Reads the model as a view does, by role names, and writes "-" for a blank cell, so that one list
// comparison checks the order of the entries and the blanks around them.
QStringList pathsIn(QAbstractItemModel *cells)
{
    const int pathRole = cells->roleNames().key("path");
    const int entryRole = cells->roleNames().key("entry");
    QStringList paths;
    for (int row = 0; row < cells->rowCount(); ++row) {
        const QModelIndex cell = cells->index(row, 0);
        paths << (cell.data(entryRole).toBool() ? cell.data(pathRole).toString() : QStringLiteral("-"));
    }
    return paths;
}

// The cells expected for a list: half of the extra cells as blanks on each side of the paths.
QStringList framed(const QStringList &paths)
{
    const QStringList empty(ImageRangeState::extraCells / 2, QStringLiteral("-"));
    return empty + paths + empty;
}
}

void TestImageRange::newListChangesOnlyTheRowsThatChanged_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    // Removals and insertions count signals, and each signal covers a run of neighbouring rows. /b
    // and /d go separately and make two removals, while /e and /f arrive together as one
    // insertion.
    QTest::addColumn<int>("removals");
    QTest::addColumn<int>("insertions");
    QTest::addColumn<bool>("reset");
    QTest::newRow("the same files again")
        << QStringList{"/a", "/b", "/c"} << QStringList{"/a", "/b", "/c"} << 0 << 0 << false;
    QTest::newRow("one added between") << QStringList{"/a", "/c"} << QStringList{"/a", "/b", "/c"} << 0 << 1 << false;
    QTest::newRow("two gone apart, a run added")
        << QStringList{"/a", "/b", "/c", "/d"} << QStringList{"/a", "/c", "/e", "/f"} << 2 << 1 << false;
    QTest::newRow("every file new") << QStringList{"/a"} << QStringList{"/x", "/y", "/z"} << 1 << 1 << false;
    QTest::newRow("from nothing") << QStringList{} << QStringList{"/x", "/y"} << 0 << 1 << false;
    // Kept files that change places can't be expressed as removals and insertions around rows that
    // stay, so the model is reset instead. A path listed twice also leads to a reset, as it
    // doesn't name one row.
    QTest::newRow("kept files in another order")
        << QStringList{"/a", "/b"} << QStringList{"/b", "/a"} << 0 << 0 << true;
    QTest::newRow("a file listed twice") << QStringList{"/a"} << QStringList{"/a", "/b", "/a"} << 0 << 0 << true;
}

// A new list, as a folder listing brings it: the rows of files in both stay,
// so their cells (and pictures) are kept.
void TestImageRange::newListChangesOnlyTheRowsThatChanged()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    auto s = strip(before);
    QAbstractItemModel *cells = s->cells();
    QCOMPARE(pathsIn(cells), framed(before));
    // The spies are set up after the first list is in, so they see only what the second call to
    // setShowers does.
    QSignalSpy removed(cells, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(cells, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(cells, &QAbstractItemModel::modelReset);
    QSignalSpy changed(s.get(), &ImageRangeState::showersChanged);
    QVariantList list;
    for (const QString &path : after)
        list << path;
    s->setShowers(list);
    QTEST(int(removed.count()), "removals");
    QTEST(int(inserted.count()), "insertions");
    QTEST(!reset.isEmpty(), "reset");
    // Setting an equal list is no change at all and emits nothing.
    QCOMPARE(changed.count(), before == after ? 0 : 1);
    QCOMPARE(pathsIn(cells), framed(after));
    QCOMPARE(s->cellCount(), cells->rowCount());
    QCOMPARE(s->entryAt(s->firstCell()).path, after.value(0));
}

void TestImageRange::markFollowsANewList_data()
{
    // In each row the playing file is /f/b.png. The mark looks first for the file it was on, then
    // for the playing file, and the second only if no index was given.
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<int>("tapped");
    QTest::addColumn<QVariant>("index");
    QTest::addColumn<QStringList>("then");
    QTest::addColumn<int>("marked");
    const QStringList folder{"/f/a.png", "/f/b.png", "/f/c.png"};
    // The player's strip starts on the strip shown before, then gets the
    // listing of the opened file's folder.
    QTest::newRow("the opened file, listed later, is marked")
        << QStringList{"/g/x.png"} << -1 << QVariant() << folder << 1;
    // The tap marks /f/c.png as entry 1. In the new list it is entry 2, so the mark follows the
    // path and not the number.
    QTest::newRow("a tapped file stays marked at its new place")
        << QStringList{"/f/b.png", "/f/c.png"} << 1 << QVariant() << folder << 2;
    QTest::newRow("a tapped file gone: the opened file")
        << QStringList{"/f/b.png", "/f/z.png"} << 1 << QVariant() << folder << 1;
    // Index 0 marks /g/x.png, which the new list lacks. Since an index was given, the playing file
    // is not used in its place, and the mark ends at -1 although /f/b.png is listed.
    QTest::newRow("an index given: no file is chosen for it")
        << QStringList{"/g/x.png"} << -1 << QVariant(0) << folder << -1;
}

void TestImageRange::markFollowsANewList()
{
    QFETCH(QStringList, first);
    QFETCH(int, tapped);
    QFETCH(QVariant, index);
    QFETCH(QStringList, then);
    auto s = strip(first, index, QStringLiteral("/f/b.png"));
    // The starting mark is set before the tap, so that the tap is the later choice and replaces
    // it.
    s->begin();
    if (tapped >= 0)
        s->tap(tapped);
    QVariantList list;
    for (const QString &path : then)
        list << path;
    s->setShowers(list);
    QTEST(s->marked(), "marked");
}

QTEST_MAIN(TestImageRange)
#include "tst_imagerange.moc"
