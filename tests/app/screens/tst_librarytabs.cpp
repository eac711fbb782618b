// The tabs of the library home: order, icons and labels as given, the
// selection (out-of-range ignored) and its restoration within the process.
#include "screens/librarytabs.h"

#include <QSignalSpy>
#include <QTest>

class TestLibraryTabs : public QObject
{
    Q_OBJECT
private slots:
    void init() { LibraryTabs::clearRestoration(); }
    void tabsInOrder();
    void selection();
    void restoredWithoutSliding();
};

void TestLibraryTabs::tabsInOrder()
{
    const QList<LibraryTab> &tabs = LibraryTabs::all();
    QCOMPARE(tabs.size(), 4);
    const QList<ushort> glyphs{0xE826, 0xE801, 0xE827, 0xE800};
    const QStringList labels{" localizations.rallyTitleOverview", " localizations.rallyTitleOverview",
                             " localizations.rallyTitleAccounts", " localizations.rallyTitleBills"};
    const QStringList views{"Hist", "Waves", "Hills", "Films"};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(tabs[i].glyph.unicode(), glyphs[i]);
        QCOMPARE(tabs[i].label, labels[i]);
        QCOMPARE(tabs[i].view, views[i]);
    }
}

void TestLibraryTabs::selection()
{
    LibraryTabs tabs;
    tabs.componentComplete();
    QCOMPARE(tabs.currentIndex(), 0);
    QSignalSpy changed(&tabs, &LibraryTabs::currentIndexChanged);
    tabs.setCurrentIndex(3);
    tabs.setCurrentIndex(1);
    QCOMPARE(tabs.currentIndex(), 1);
    QCOMPARE(tabs.previousIndex(), 3);
    tabs.setCurrentIndex(1);
    tabs.setCurrentIndex(4);
    tabs.setCurrentIndex(-1);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(tabs.currentIndex(), 1);
}

void TestLibraryTabs::restoredWithoutSliding()
{
    {
        LibraryTabs first;
        first.componentComplete();
        first.setCurrentIndex(2);
    }
    // A home built again in the same run comes back on that tab, with no
    // other page to slide from.
    LibraryTabs again;
    again.componentComplete();
    QCOMPARE(again.currentIndex(), 2);
    QCOMPARE(again.previousIndex(), 2);
    // A new run starts on the history.
    LibraryTabs::clearRestoration();
    LibraryTabs fresh;
    fresh.componentComplete();
    QCOMPARE(fresh.currentIndex(), 0);
}

QTEST_GUILESS_MAIN(TestLibraryTabs)
#include "tst_librarytabs.moc"
