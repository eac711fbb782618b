// The embedded fonts as the views name them: "Jost Tabular" has digits of
// one width (the player's timer does not jitter while it counts), plain Jost
// keeps its proportional digits.
#include "shell/embeddedfonts.h"

#include <QFont>
#include <QGuiApplication>
#include <QRawFont>
#include <QSet>
#include <QTest>

class TestFonts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void digitAdvances_data();
    void digitAdvances();
};

void TestFonts::initTestCase()
{
    // Jost in five weights, Jost Tabular in two, Customs.
    QCOMPARE(addEmbeddedFonts(), 8);
}

void TestFonts::digitAdvances_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("weight");
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("tabular");
    QTest::newRow("Jost Light") << "Jost" << int(QFont::Light) << "Light" << false;
    QTest::newRow("Jost Regular") << "Jost" << int(QFont::Normal) << "Regular" << false;
    QTest::newRow("Jost Tabular Light") << "Jost Tabular" << int(QFont::Light) << "Light" << true;
    QTest::newRow("Jost Tabular Regular") << "Jost Tabular" << int(QFont::Normal) << "Regular" << true;
}

void TestFonts::digitAdvances()
{
    QFETCH(QString, family);
    QFETCH(int, weight);
    QFETCH(QString, style);
    QFETCH(bool, tabular);

    QFont font(family);
    font.setWeight(QFont::Weight(weight));
    font.setPixelSize(100);
    const QRawFont raw = QRawFont::fromFont(font);
    // The face matched is the file of that family and weight, not a fallback.
    QCOMPARE(raw.familyName(), family);
    QCOMPARE(raw.styleName(), style);

    const QList<quint32> glyphs = raw.glyphIndexesForString(QStringLiteral("0123456789"));
    QCOMPARE(glyphs.size(), 10);
    QVERIFY(!glyphs.contains(0));
    QSet<qreal> advances;
    for (const QPointF &advance : raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics))
        advances.insert(advance.x());
    if (tabular)
        QCOMPARE(advances.size(), 1);
    else
        QVERIFY2(advances.size() > 1, "proportional digits expected");
}

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
