// Which album or film card is inset: one at a time across both kinds, the
// album clicked last starting selected when its card is built again, and a
// disposed card leaving no stale deselect action behind.
#include "screens/cardselection.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

class TestCardSelection : public QObject
{
    Q_OBJECT
    // A card sharing the test's selection, as the views' cards share the
    // application's.
    std::unique_ptr<CardState> card(CardState::Kind kind, const QString &path)
    {
        auto state = std::make_unique<CardState>();
        state->setSelection(&m_selection);
        state->setKind(kind);
        state->setPath(path);
        state->begin();
        return state;
    }

    CardSelection m_selection;

private slots:
    void init();
    void onlyTheLastClickedIsInset();
    void filmAfterAlbumDeselectsTheAlbum();
    void rebuiltAlbumStartsSelected();
    void disposal();
};

void TestCardSelection::init()
{
    // Start each case with nothing selected and no album remembered.
    auto reset = card(CardState::Film, QStringLiteral("/reset.mkv"));
    reset->click();
    reset.reset();
    QVERIFY(!m_selection.hasSelection());
}

void TestCardSelection::onlyTheLastClickedIsInset()
{
    auto a = card(CardState::Album, "/m/a.mp3");
    auto b = card(CardState::Album, "/m/b.mp3");
    QSignalSpy aChanged(a.get(), &CardState::selectedChanged);
    a->click();
    QVERIFY(a->selected());
    b->click();
    QVERIFY(!a->selected());
    QVERIFY(b->selected());
    QCOMPARE(aChanged.count(), 2);
    QCOMPARE(m_selection.lastAlbumPath(), QStringLiteral("/m/b.mp3"));
    // Clicking the selected card again keeps it selected.
    b->click();
    QVERIFY(b->selected());
}

void TestCardSelection::filmAfterAlbumDeselectsTheAlbum()
{
    auto album = card(CardState::Album, "/m/a.mp3");
    auto film = card(CardState::Film, "/v/f.mkv");
    album->click();
    film->click();
    QVERIFY(!album->selected());
    QVERIFY(film->selected());
    // Films leave the remembered album alone.
    QCOMPARE(m_selection.lastAlbumPath(), QStringLiteral("/m/a.mp3"));
    album->click();
    QVERIFY(!film->selected());
}

void TestCardSelection::rebuiltAlbumStartsSelected()
{
    auto a = card(CardState::Album, "/m/a.mp3");
    a->click();
    a.reset(); // scrolled away
    auto other = card(CardState::Album, "/m/other.mp3");
    QVERIFY(!other->selected());
    auto again = card(CardState::Album, "/m/a.mp3");
    QVERIFY(again->selected());
    // It holds the selection again, so the next click deselects it.
    other->click();
    QVERIFY(!again->selected());
    // A film card never starts selected, even on a remembered path.
    auto film = card(CardState::Film, "/m/other.mp3");
    QVERIFY(!film->selected());
    // While a film holds the selection, the remembered album starts clear.
    film->click();
    auto b = card(CardState::Album, "/m/other.mp3");
    QVERIFY(!b->selected());
}

void TestCardSelection::disposal()
{
    auto a = card(CardState::Album, "/m/a.mp3");
    auto b = card(CardState::Album, "/m/b.mp3");
    auto c = card(CardState::Album, "/m/c.mp3");
    a->click();
    // Another card going away leaves A's selection in force.
    c.reset();
    b->click();
    QVERIFY(!a->selected());
    // The selected card going away: nothing is held, a later click
    // deselects nothing (and does not touch the disposed card).
    b.reset();
    QVERIFY(!m_selection.hasSelection());
    a->click();
    QVERIFY(a->selected());
}

QTEST_GUILESS_MAIN(TestCardSelection)
#include "tst_cardselection.moc"
