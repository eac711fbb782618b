// The search field's state over a search whose answers the test gives: no
// query for an empty text, the blink only when the number of results
// changes, the run's search text searched again by a new field, only the
// newest text's results shown whatever order the answers come in, and long
// lists read a page at a time as they are scrolled.
#include "screens/library.h"
#include "screens/searchstate.h"

#include "heldanswers.h"

#include <QSignalSpy>
#include <QTest>

namespace {
QList<IDItem> found(const QStringList &names)
{
    QList<IDItem> items;
    for (const QString &name : names) {
        IXD ixd;
        ixd.path = QStringLiteral("/music/%1.mp3").arg(name);
        ixd.title = name;
        items.append(IDItem::fromIXD(ixd));
    }
    return items;
}

QStringList numbered(const QString &stem, qsizetype n)
{
    QStringList names;
    for (qsizetype i = 0; i < n; ++i)
        names.append(stem + QString::number(i));
    return names;
}

QStringList titles(const SearchState &state)
{
    QStringList names;
    for (const IDItem &item : state.results()->items())
        names.append(item.ixd.title);
    return names;
}
}

class TestSearchState : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void firstOpenRunsNoQuery();
    void blinksOnlyWhenTheCountChanges();
    void emptyTextClearsAtOnce();
    void reopeningSearchesTheLastTextAgain();
    void newestTextWins_data();
    void newestTextWins();
    void failedSearchKeepsTheList();
    void readsPageByPage();

private:
    std::unique_ptr<SearchState> newField();
    // Answers ask i and waits until the state has taken it (or dropped it).
    void answer(int i, const QStringList &names);

    std::unique_ptr<Library> m_library;
    std::unique_ptr<testsupport::HeldAnswers<QList<IDItem>>> m_search;
};

void TestSearchState::init()
{
    m_library = std::make_unique<Library>(nullptr, nullptr, nullptr);
    m_search = std::make_unique<testsupport::HeldAnswers<QList<IDItem>>>();
    // Asks for a first page carry the text alone, later pages "text@offset".
    m_library->searchPage = [this](QString text, qsizetype offset, qsizetype limit) {
        [&] { QCOMPARE(limit, SearchState::pageSize); }();
        return m_search->ask(offset == 0 ? text : QStringLiteral("%1@%2").arg(text).arg(offset));
    };
}

std::unique_ptr<SearchState> TestSearchState::newField()
{
    auto state = std::make_unique<SearchState>();
    state->setLibrary(m_library.get());
    state->start();
    return state;
}

void TestSearchState::answer(int i, const QStringList &names)
{
    m_search->answer(i, found(names));
    // The answer reaches the state through one event, posted by now (the
    // future's watcher tells it finished); the state's own timers are not
    // due within this pass.
    QCoreApplication::processEvents();
}

void TestSearchState::firstOpenRunsNoQuery()
{
    const auto field = newField();
    QCOMPARE(m_search->count(), 0);
    QCOMPARE(field->results()->count(), 0);
}

void TestSearchState::blinksOnlyWhenTheCountChanges()
{
    const auto field = newField();
    QTRY_VERIFY(!field->hidden());
    QSignalSpy hiding(field.get(), &SearchState::hiddenChanged);

    field->edit(QStringLiteral("l"));
    QCOMPARE(m_library->searchText(), QStringLiteral("l"));
    QCOMPARE(m_search->count(), 1);
    QCOMPARE(m_search->argument(0), QStringLiteral("l"));
    answer(0, {"lune", "lark", "loop"});
    QCOMPARE(titles(*field), QStringList({"lune", "lark", "loop"}));
    QVERIFY(field->hidden());
    // It shows again 300 ms later.
    QTRY_VERIFY_WITH_TIMEOUT(!field->hidden(), 30000);
    QCOMPARE(hiding.count(), 2);

    // Three again: replaced without hiding.
    field->edit(QStringLiteral("lo"));
    answer(1, {"loop", "lone", "lost"});
    QCOMPARE(titles(*field), QStringList({"loop", "lone", "lost"}));
    QVERIFY(!field->hidden());
    QCOMPARE(hiding.count(), 2);

    // One: hidden again.
    field->edit(QStringLiteral("loo"));
    answer(2, {"loop"});
    QCOMPARE(titles(*field), QStringList({"loop"}));
    QVERIFY(field->hidden());

    // Nothing found, twice: the second empty answer is no change of count.
    field->edit(QStringLiteral("loox"));
    answer(3, {});
    QCOMPARE(field->results()->count(), 0);
    QVERIFY(field->hidden());
    QTRY_VERIFY_WITH_TIMEOUT(!field->hidden(), 30000);
    field->edit(QStringLiteral("looxz"));
    answer(4, {});
    QVERIFY(!field->hidden());
}

void TestSearchState::emptyTextClearsAtOnce()
{
    const auto field = newField();
    field->edit(QStringLiteral("l"));
    answer(0, {"lune", "lark"});
    QCOMPARE(field->results()->count(), 2);

    field->edit(QString());
    // No event loop turn, no query.
    QCOMPARE(field->results()->count(), 0);
    QCOMPARE(m_search->count(), 1);
    QVERIFY(field->hidden());
    QCOMPARE(m_library->searchText(), QString());
}

void TestSearchState::reopeningSearchesTheLastTextAgain()
{
    {
        const auto field = newField();
        field->edit(QStringLiteral("lark"));
        answer(0, {"lark"});
    }
    const auto reopened = newField();
    QCOMPARE(m_search->count(), 2);
    QCOMPARE(m_search->argument(1), QStringLiteral("lark"));
    QCOMPARE(reopened->results()->count(), 0);
    answer(1, {"lark"});
    QCOMPARE(titles(*reopened), QStringList({"lark"}));
}

void TestSearchState::newestTextWins_data()
{
    QTest::addColumn<QList<int>>("order");
    QTest::newRow("older answers last") << QList<int>{1, 0};
    QTest::newRow("older answers first") << QList<int>{0, 1};
}

void TestSearchState::newestTextWins()
{
    QFETCH(QList<int>, order);
    const QList<QStringList> answers = {{"lake", "lamp", "lark", "late"}, {"lark"}};
    const auto field = newField();
    field->edit(QStringLiteral("la"));
    field->edit(QStringLiteral("lar"));
    for (int i : order)
        answer(i, answers[i]);
    QCOMPARE(titles(*field), QStringList({"lark"}));

    // A text emptied while its query runs stays empty.
    field->edit(QStringLiteral("l"));
    field->edit(QString());
    answer(2, {"lune", "lark"});
    QCOMPARE(field->results()->count(), 0);
}

void TestSearchState::failedSearchKeepsTheList()
{
    const auto field = newField();
    field->edit(QStringLiteral("l"));
    answer(0, {"lune", "lark"});
    field->edit(QStringLiteral("lu"));
    m_search->fail(1);
    QCoreApplication::processEvents(); // the failure reaches the state
    QCOMPARE(titles(*field), QStringList({"lune", "lark"}));
}

void TestSearchState::readsPageByPage()
{
    const qsizetype page = SearchState::pageSize;
    const auto field = newField();
    ItemList &list = *field->results();
    field->edit(QStringLiteral("l"));
    answer(0, numbered(QStringLiteral("l"), page));
    QCOMPARE(list.count(), page);
    QTRY_VERIFY_WITH_TIMEOUT(!field->hidden(), 30000);
    // The next page only when a view nears the end, and once.
    QCOMPARE(m_search->count(), 1);
    QVERIFY(list.canFetchMore({}));
    list.fetchMore({});
    list.fetchMore({});
    QCOMPARE(m_search->count(), 2);
    QCOMPARE(m_search->argument(1), QStringLiteral("l@%1").arg(page));
    answer(1, numbered(QStringLiteral("m"), page));
    QCOMPARE(list.count(), 2 * page);
    QCOMPARE(list.items().at(page).ixd.title, QStringLiteral("m0"));
    list.fetchMore({});
    QCOMPARE(m_search->argument(2), QStringLiteral("l@%1").arg(2 * page));
    // A short page is the last.
    answer(2, {"n0", "n1"});
    QCOMPARE(list.count(), 2 * page + 2);
    QVERIFY(!list.canFetchMore({}));

    // Another text with a full first page: no blink, however long either
    // list turns out to be. Its next page comes, the older text's does not.
    field->edit(QStringLiteral("la"));
    answer(3, numbered(QStringLiteral("la"), page));
    QCOMPARE(list.count(), page);
    QVERIFY(!field->hidden());
    list.fetchMore({});
    QCOMPARE(m_search->argument(4), QStringLiteral("la@%1").arg(page));
    field->edit(QStringLiteral("lam"));
    answer(4, numbered(QStringLiteral("stale"), page));
    QCOMPARE(list.count(), page);
    QCOMPARE(list.items().constLast().ixd.title, QStringLiteral("la%1").arg(page - 1));
    answer(5, {"lamp"});
    QCOMPARE(titles(*field), QStringList({"lamp"}));
    QVERIFY(!list.canFetchMore({}));
}

QTEST_MAIN(TestSearchState)
#include "tst_searchstate.moc"
