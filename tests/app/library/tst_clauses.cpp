// The clause texts the library sends, checked against texts written out by
// hand: blanks, quotes and the order of the lists matter to the index.
#include "library/queries.h"

#include <QTest>

namespace {
// Compared character for character inside the expected clauses, so the second "rmi" after "spc"
// has to stay: dropping it would make the albums rows fail.
const QString audio = QStringLiteral(
    R"("aac", "ac3", "aif", "aifc", "aiff", "au", "cda", "dts", "fla", "flac", "it", "m1a", "m2a", "m3u", "m4a", )"
    R"("mid", "midi", "mka", "mod", "mp2", "mp3", "mpa", "ogg", "ra", "rmi", "spc", "rmi", "snd", "umx", "voc", )"
    R"("wav", "wma", "xm")");
// In the shows clause this list follows the pictures after a comma and a blank, inside one pair of
// parentheses. "mov" stands after "mpv4", not in alphabetical place, and the comparison depends on
// that position.
const QString video = QStringLiteral(
    R"("3g2", "3gp", "3gp2", "3gpp", "amr", "amv", "asf", "avi", "bdmv", "bik", "d2v", "divx", "drc", "dsa", )"
    R"("dsm", "dss", "dsv", "evo", "f4v", "flc", "fli", "flic", "flv", "hdmov", "ifo", "ivf", "m1v", "m2p", "m2t", )"
    R"("m2ts", "m2v", "m4b", "m4p", "m4v", "mkv", "mp2v", "mp4", "mp4v", "mpe", "mpeg", "mpg", "mpls", "mpv2", )"
    R"("mpv4", "mov", "mts", "ogm", "ogv", "pss", "pva", "qt", "ram", "ratdvd", "rm", "rmm", "rmvb", "roq", "rpm", )"
    R"("smil", "smk", "swf", "tp", "tpr", "ts", "vob", "vp6", "webm", "wm", "wmp", "wmv")");
const QString pictures = QStringLiteral(R"("bmp", "gif", "jpeg", "jpg", "png", "psd", "svg", "tiff", "webp")");
}

using clauses::TabQuery;
// Lets QtTest hold a TabQuery in a data table column. The macro has to stand outside any namespace
// and before the first use of the type in addColumn and QFETCH.
Q_DECLARE_METATYPE(TabQuery)

class TestClauses : public QObject
{
    Q_OBJECT
private slots:
    void valueList();
    void tabs_data();
    void tabs();
    void itemLists_data();
    void itemLists();
};

void TestClauses::valueList()
{
    // The result is only the quoted values with a comma and blank between them. The parentheses of
    // IN (...) are not part of it, which is why the expected clauses below write them out.
    QCOMPARE(joinsqlwheremulti({"a", "b"}), QStringLiteral(R"("a", "b")"));
    QCOMPARE(joinsqlwheremulti({"a"}), QStringLiteral(R"("a")"));
    QCOMPARE(joinsqlwheremulti({}), QString());
}

// Rows come from two functions: filterTime gives a tab's own query, expand the query with neither
// grouping nor length limit. The members of TabQuery are, in order, folder, filter, order and
// mode.
void TestClauses::tabs_data()
{
    QTest::addColumn<TabQuery>("query");
    QTest::addColumn<TabQuery>("expected");

    // Here the grouping is in the order text, with two blanks before ORDER BY; in the shows row
    // below it is part of the filter text.
    QTest::newRow("albums")
        << clauses::filterTime("qp")
        << TabQuery{0, " WHERE Field2 IN (" + audio + ")", "GROUP BY Field7  ORDER BY Field5 DESC", By::Date};
    QTest::newRow("shows")
        << clauses::filterTime("ss")
        << TabQuery{1, " WHERE Field2 IN (" + pictures + ", " + video + ") GROUP BY Field7 ORDER BY Field5 DESC",
                    "ORDER BY Field5 DESC", By::Group};
    // The only row with a limit on Field4. The value is quoted, so it is compared as text, and two
    // blanks precede AND.
    QTest::newRow("films")
        << clauses::filterTime("qq")
        << TabQuery{2, " WHERE Field2 IN (" + video + ")  AND Field4 > \"45:25\"", "ORDER BY Field5 DESC", By::Date};
    QTest::newRow("history key") << clauses::filterTime("cx") << TabQuery{-1, "", "", By::None};
    // Keys are case-sensitive: "QP" is not "qp" and falls to the default, which has folder -1 and
    // empty texts but still mode Date, where "cx" gives None.
    QTest::newRow("unknown key") << clauses::filterTime("QP") << TabQuery{-1, "", "", By::Date};
    QTest::newRow("expand albums")
        << clauses::expand("qp") << TabQuery{0, " WHERE Field2 IN (" + audio + ")", "ORDER BY Field5 DESC", By::Group};
    QTest::newRow("expand shows")
        << clauses::expand("ss")
        << TabQuery{1, " WHERE Field2 IN (" + pictures + ", " + video + ")", "ORDER BY Field5 DESC", By::Group};
    QTest::newRow("expand films")
        << clauses::expand("qq") << TabQuery{2, " WHERE Field2 IN (" + video + ")", "ORDER BY Field5 DESC", By::Group};
    // Unlike filterTime, expand fills in the order and the Group mode even for a key it has no
    // folder for, so folder -1 is what tells this result apart.
    QTest::newRow("expand unknown") << clauses::expand("cx") << TabQuery{-1, "", "ORDER BY Field5 DESC", By::Group};
}

// Compares member by member, so a failure names the member that differs; the mode goes through int
// so that its value can be printed.
void TestClauses::tabs()
{
    QFETCH(TabQuery, query);
    QFETCH(TabQuery, expected);
    QCOMPARE(query.folder, expected.folder);
    QCOMPARE(query.filter, expected.filter);
    QCOMPARE(query.order, expected.order);
    QCOMPARE(int(query.mode), int(expected.mode));
}

void TestClauses::itemLists_data()
{
    QTest::addColumn<QString>("clause");
    QTest::addColumn<QString>("expected");

    // The cast makes the order numeric: as text, "9" would come before "10" in descending order.
    QTest::newRow("history order")
        << clauses::historyOrder() << " WHERE FieldE NOT NULL  GROUP BY Field1 ORDER By CAST(FieldE AS INTEGER) DESC";
    QTest::newRow("search") << clauses::search("love") << R"("Field1" LIKE '%love%')";
    // Each single quote in the input is doubled, as SQL requires inside a literal; otherwise the
    // quote before n would end the pattern early.
    QTest::newRow("search with quotes") << clauses::search("rock 'n' roll") << R"("Field1" LIKE '%rock ''n'' roll%')";
    QTest::newRow("search with a lone quote") << clauses::search("'") << R"("Field1" LIKE '%''%')";
    // An empty search still yields a valid clause; '%%' matches any Field1 that is not NULL.
    QTest::newRow("search for nothing") << clauses::search("") << R"("Field1" LIKE '%%')";
    QTest::newRow("artist's albums") << clauses::groupsOfGroup("Ann's Band")
                                     << R"("Field8" LIKE '%Ann''s Band%' GROUP BY Field7)";
    QTest::newRow("albums of the empty name") << clauses::groupsOfGroup("") << R"("Field8" LIKE '%%' GROUP BY Field7)";
    // Both names are escaped separately, and both conditions must hold, so equally named albums of
    // different artists stay apart.
    QTest::newRow("album tracks") << clauses::groupDetail("O'Neil", "Don't Stop")
                                  << R"("Field8" LIKE '%O''Neil%' AND "Field7" LIKE '%Don''t Stop%' ORDER BY Field6)";
}

void TestClauses::itemLists()
{
    QFETCH(QString, clause);
    QFETCH(QString, expected);
    QCOMPARE(clause, expected);
}

QTEST_GUILESS_MAIN(TestClauses)
#include "tst_clauses.moc"
