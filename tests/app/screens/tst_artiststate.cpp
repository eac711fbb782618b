// The artist page's state: the strip's width, the album marked at start, a
// pick replacing the album shown (heading, cover and both track queries at
// once) and leaving its offset to the next artist page, the cover playing
// only a completed play list, and the caption.
#include "screens/artiststate.h"
#include "screens/library.h"

#include "heldanswers.h"

#include <QSignalSpy>
#include <QTest>

namespace {
IDItem album(const QString &name, const QString &caption = {})
{
    IXD ixd;
    ixd.path = QStringLiteral("/music/%1/01.mp3").arg(name);
    ixd.album = name;
    ixd.albumArtist = QStringLiteral("Artist");
    ixd.caption = caption;
    return IDItem::fromIXD(ixd);
}

IDItem track(const QString &albumName, int n)
{
    IXD ixd;
    ixd.path = QStringLiteral("/music/%1/%2.mp3").arg(albumName).arg(n, 2, 10, QLatin1Char('0'));
    ixd.album = albumName;
    return IDItem::fromIXD(ixd);
}

QList<IDItem> albumsNamed(const QStringList &names)
{
    QList<IDItem> list;
    for (const QString &name : names)
        list.append(album(name));
    return list;
}
}

class TestArtistState : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void stripWidth_data();
    void stripWidth();
    void markedAtStart_data();
    void markedAtStart();
    void pickReplacesTheAlbumAndKeepsTheOffset();
    void coverPlaysOnlyACompletedPlayList();
    void caption_data();
    void caption();

private:
    // A state over the albums, started as the view starts it.
    std::unique_ptr<ArtistState> startedState(const QList<IDItem> &albums, const IDItem &item);

    std::unique_ptr<Library> m_library;
    std::unique_ptr<PendingItems> m_albums;
    std::unique_ptr<testsupport::HeldAnswers<QList<IDItem>>> m_details;
};

void TestArtistState::init()
{
    m_library = std::make_unique<Library>(nullptr, nullptr, nullptr);
    m_details = std::make_unique<testsupport::HeldAnswers<QList<IDItem>>>();
    m_library->groupDetail = [this](QString name, QString albumName) {
        return m_details->ask(name + QLatin1Char('/') + albumName);
    };
}

std::unique_ptr<ArtistState> TestArtistState::startedState(const QList<IDItem> &albums, const IDItem &item)
{
    testsupport::HeldAnswers<QList<IDItem>> query;
    m_albums = std::make_unique<PendingItems>();
    m_albums->wait(query.ask(QString()));
    query.answer(0, albums);
    if (!QTest::qWaitFor([this] { return m_albums->status() == PendingItems::Ready; }, 30000))
        qFatal("the albums never arrived");
    auto state = std::make_unique<ArtistState>();
    state->setLibrary(m_library.get());
    state->setAlbums(m_albums.get());
    state->setItem(item);
    state->start();
    return state;
}

void TestArtistState::stripWidth_data()
{
    QTest::addColumn<int>("albums");
    QTest::addColumn<double>("width");
    QTest::newRow("none") << 0 << 10.0;
    QTest::newRow("one") << 1 << 130.0;
    QTest::newRow("six") << 6 << 730.0;
    QTest::newRow("seven") << 7 << 720.0;
    QTest::newRow("forty") << 40 << 720.0;
}

void TestArtistState::stripWidth()
{
    QFETCH(int, albums);
    QFETCH(double, width);
    QStringList names;
    for (int i = 0; i < albums; ++i)
        names.append(QStringLiteral("a%1").arg(i));
    const auto state = startedState(albumsNamed(names), album(QStringLiteral("a0")));
    QCOMPARE(m_albums->status(), PendingItems::Ready);
    QCOMPARE(state->stripWidth(), width);
    QCOMPARE(state->showers().size(), albums);
}

void TestArtistState::markedAtStart_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("marked");
    QTest::newRow("first album") << "a" << 0;
    QTest::newRow("third album") << "c" << 2;
    QTest::newRow("not among them") << "z" << -1;
}

void TestArtistState::markedAtStart()
{
    QFETCH(QString, first);
    QFETCH(int, marked);
    const auto state = startedState(albumsNamed({"a", "b", "c"}), album(first));
    QCOMPARE(state->startIndex(), marked);
    // The album shown is the one given, listed or not.
    QCOMPARE(state->current().ixd.album, first);
}

void TestArtistState::pickReplacesTheAlbumAndKeepsTheOffset()
{
    const auto state = startedState(albumsNamed({"a", "b", "c"}), album(QStringLiteral("a")));
    // Both detail queries of the first album have been sent.
    QCOMPARE(m_details->count(), 2);
    QCOMPARE(m_details->argument(0), QStringLiteral("Artist/a"));
    QCOMPARE(m_details->argument(1), QStringLiteral("Artist/a"));
    PendingItems *firstTracks = state->tracks();

    state->controller()->setOffset(375.5);
    QSignalSpy changed(state.get(), &ArtistState::currentChanged);
    state->select(2);
    // The offset is kept at once; the album changes after the current event.
    QCOMPARE(m_library->stripOffset(), 375.5);
    QCOMPARE(state->current().ixd.album, QStringLiteral("a"));
    QVERIFY(changed.wait(30000));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(state->current().ixd.album, QStringLiteral("c"));
    QCOMPARE(state->current().shower.path, album(QStringLiteral("c")).shower.path);
    QVERIFY(state->tracks() != firstTracks);
    QCOMPARE(state->tracks()->status(), PendingItems::Loading);
    QCOMPARE(m_details->count(), 4);
    QCOMPARE(m_details->argument(2), QStringLiteral("Artist/c"));
    QCOMPARE(m_details->argument(3), QStringLiteral("Artist/c"));

    // A pick outside the list changes nothing, now or after the current
    // event (when a pick in it takes effect).
    state->select(3);
    state->select(-1);
    QCoreApplication::processEvents();
    QCOMPARE(changed.count(), 1);

    // The next artist page's strip starts where the pick left it.
    const auto next = startedState(albumsNamed({"x"}), album(QStringLiteral("x")));
    QCOMPARE(next->controller()->offset(), 375.5);
}

void TestArtistState::coverPlaysOnlyACompletedPlayList()
{
    const auto state = startedState(albumsNamed({"a"}), album(QStringLiteral("a")));
    QSignalSpy played(state.get(), &ArtistState::playRequested);
    state->play();
    QCOMPARE(played.count(), 0);

    // The list query completing first changes nothing behind the cover.
    const QList<IDItem> tracks = {track("a", 1), track("a", 2), track("a", 3)};
    m_details->answer(1, tracks);
    QTRY_COMPARE(state->tracks()->status(), PendingItems::Ready);
    QCOMPARE(state->tracks()->rows()->count(), 3);
    state->play();
    QCOMPARE(played.count(), 0);

    m_details->answer(0, tracks);
    QTRY_COMPARE(state->playList()->status(), PendingItems::Ready);
    state->play();
    QCOMPARE(played.count(), 1);
    QCOMPARE(played.at(0).at(0).toStringList(),
             QStringList({tracks[0].ixd.path, tracks[1].ixd.path, tracks[2].ixd.path}));
    QCOMPARE(played.at(0).at(1).toInt(), 0);

    // A failed play list plays nothing.
    const auto failing = startedState(albumsNamed({"b"}), album(QStringLiteral("b")));
    QSignalSpy none(failing.get(), &ArtistState::playRequested);
    m_details->fail(2);
    QTRY_COMPARE(failing->playList()->status(), PendingItems::Failed);
    failing->play();
    QCOMPARE(none.count(), 0);
}

void TestArtistState::caption_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown");
    QTest::newRow("None") << "None" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("text") << "Live, 1998" << "Live, 1998";
    QTest::newRow("None in a longer text") << "None of it" << "None of it";
}

void TestArtistState::caption()
{
    QFETCH(QString, caption);
    QFETCH(QString, shown);
    const auto state = startedState({}, album(QStringLiteral("a"), caption));
    QCOMPARE(state->caption(), shown);
    // An empty list of albums still shows the album given.
    QCOMPARE(state->stripWidth(), 10.0);
    QCOMPARE(state->startIndex(), -1);
}

QTEST_MAIN(TestArtistState)
#include "tst_artiststate.moc"
