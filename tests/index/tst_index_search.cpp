// The search box's clause ("Field1" LIKE '%text%') folds case in every
// script and ignores accents, and gives exactly what the library's LIKE gives
// on every row, whichever way the library runs it (through its trigram index
// for texts with a run of three characters, by a scan otherwise): the % and
// _ wildcards, quotes. Rows are written straight into the database, so the
// triggers that keep the trigram index must follow every write.
#include "folded_search.h"
#include "library_clauses.h"
#include "utils_client.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

using namespace Qt::StringLiterals;
namespace clauses = vorlane::clauses;

namespace {
// A clause text as the client sends it.
QString clause(const std::string &text) { return QString::fromStdString(text); }
}

class TestIndexSearch : public QObject {
    Q_OBJECT

    QTemporaryDir tmp_;
    std::unique_ptr<UtilsClient> lib_;
    QString dataDir_;
    // A plain connection with the library's folded LIKE (and the tokenizer
    // its triggers need): raw writes, and the LIKE run on every row.
    sqlite3 *db_ = nullptr;
    QHash<QString, QString> pathOf_; // text -> path of the row holding it

    void exec(const QString &sqlText, const QStringList &args = {}) {
        sqlite3_stmt *st = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db_, sqlText.toUtf8().constData(), -1, &st, nullptr), SQLITE_OK);
        for (int i = 0; i < args.size(); ++i) {
            const QByteArray a = args[i].toUtf8();
            sqlite3_bind_text(st, i + 1, a.constData(), int(a.size()), SQLITE_TRANSIENT);
        }
        const int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        QCOMPARE(rc, SQLITE_DONE);
    }
    void insert(const QString &path, const QString &text) {
        exec(u"INSERT INTO media (Field1, Field2, Field3, FieldA) VALUES (?1, 'mp3', ?1, ?2)"_s, {text, path});
    }
    // Paths of the rows the LIKE selects with the clause's pattern, on a scan.
    QStringList likePaths(const QString &pattern) {
        QStringList out;
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db_, "SELECT FieldA FROM media WHERE \"Field1\" LIKE ?1", -1, &st, nullptr);
        const QByteArray p = pattern.toUtf8();
        sqlite3_bind_text(st, 1, p.constData(), int(p.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        out.sort();
        return out;
    }
    QStringList searchPaths(const QString &text) {
        Reply r = lib_->getIndexByQuery(dataDir_, clause(clauses::search(text.toStdString())));
        if (!r.ok)
            return {u"error: "_s + r.describe()};
        QStringList paths = ixd::column(r.value, ixd::Path);
        paths.sort();
        return paths;
    }

private slots:
    void initTestCase() {
        QVERIFY(tmp_.isValid());
        lib_ = std::make_unique<UtilsClient>();
        QVERIFY2(lib_->isLoaded(), qPrintable(lib_->loadError()));
        dataDir_ = tmp_.path() + "/data"_L1;
        QVERIFY(lib_->status(dataDir_).ok); // creates the database
        QCOMPARE(sqlite3_open((dataDir_ + "/index.db"_L1).toUtf8().constData(), &db_), SQLITE_OK);
        sqlite3_busy_timeout(db_, 5000);
        QCOMPARE(vorlane::registerFoldedSearch(db_), SQLITE_OK);
        // This build has the trigram index of the folded texts, so both ways
        // below are taken.
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db_, "SELECT name FROM sqlite_schema WHERE name = 'media_text'"
                                " AND instr(sql, 'folded_trigram') > 0", -1, &st, nullptr);
        QCOMPARE(sqlite3_step(st), SQLITE_ROW);
        sqlite3_finalize(st);

        const QStringList texts{
            u"First Light Ann Artist Alpha 02 First.mp3"_s, u"CAFÉ del Mar"_s, u"café au lait"_s, u"Cafe Tacuba"_s,
            u"x_y underscore"_s, u"xzy"_s, u"100% pure"_s, u"1000 pure"_s, u"Rock 'n' Roll"_s, u"ÉTÉ en été"_s,
            u"日本語のうた"_s, u"ab"_s, u"AbC"_s, u"Kelvin \u212A"_s, u"Kelvin k"_s, u"İstanbul"_s, u"istanbul"_s,
            u"say \"hi\" there"_s, u"abc then bcd"_s,
            // Other alphabets, accents, letters that do not decompose.
            u"Зима"_s, u"Łódź nocą"_s, u"Øresund"_s, u"Ærø færge"_s, u"Déjà vu"_s, u"Mañana"_s, u"ΟΔΟΣ"_s,
            u"ο δρόμος μας"_s, u"Straße"_s, u"ISTANBUL"_s, u"はなび"_s, u"ばなな"_s, u"Café Зима 東京"_s,
            u"Cafe\u0301 noir"_s, u"Þórr"_s, u"œuvre"_s, u"Đakovo"_s, u"ǅemal"_s};
        for (int i = 0; i < texts.size(); ++i)
        {
            insert(u"/m/%1.mp3"_s.arg(i), texts[i]);
            pathOf_.insert(texts[i], u"/m/%1.mp3"_s.arg(i));
        }
        exec(u"INSERT INTO media (Field1, FieldA) VALUES (NULL, '/m/null.mp3')"_s);
    }
    void cleanupTestCase() { sqlite3_close(db_); }

    void sameAsLike_data() {
        QTest::addColumn<QString>("text"); // what the user typed
        QTest::addColumn<int>("atLeast");  // matches expected, so the case is not vacuous
        QTest::newRow("ascii, other case") << u"CAF"_s << 3;
        QTest::newRow("non-ascii, other case and accents") << u"CAFÉ"_s << 5;
        QTest::newRow("non-ascii lower") << u"café"_s << 1;
        QTest::newRow("one non-ascii letter: scan") << u"é"_s << 2;
        QTest::newRow("accented run of three") << u"été"_s << 1;
        QTest::newRow("two letters in three bytes") << u"éT"_s << 1;
        QTest::newRow("underscore matches one") << u"x_y"_s << 2;
        QTest::newRow("underscore then run") << u"_ure"_s << 2;
        QTest::newRow("percent inside") << u"100%"_s << 2;
        QTest::newRow("percent between runs") << u"ann%alpha"_s << 1;
        QTest::newRow("quote") << u"rock 'n'"_s << 1;
        QTest::newRow("double quote") << u"\"hi\""_s << 1;
        QTest::newRow("three-byte letters") << u"本語の"_s << 1;
        QTest::newRow("across words") << u"ann artist alpha"_s << 1;
        QTest::newRow("kelvin sign is k") << u"vin k"_s << 2;
        QTest::newRow("dotted capital I") << u"istanbul"_s << 3;
        QTest::newRow("short: scan") << u"ab"_s << 2;
        QTest::newRow("pieces apart, not together") << u"abcd"_s << 0;
        QTest::newRow("everything") << QString() << 37;
        QTest::newRow("only wildcards") << u"%_%"_s << 37;
        QTest::newRow("accents dropped, short: scan") << u"DZ"_s << 1;
        QTest::newRow("nothing") << u"zzq"_s << 0;
    }
    void sameAsLike() {
        QFETCH(QString, text);
        QFETCH(int, atLeast);
        const QStringList expected = likePaths(u'%' + text + u'%');
        QVERIFY(expected.size() >= atLeast);
        QCOMPARE(searchPaths(text), expected);
    }

    // What a text typed finds, in any case and with or without accents, in
    // every alphabet; the rows are named by their texts.
    void findsInEveryAlphabet_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        const QStringList winter{u"Зима"_s, u"Café Зима 東京"_s};
        QTest::newRow("Cyrillic as written") << u"Зима"_s << winter;
        QTest::newRow("Cyrillic lower case") << u"зима"_s << winter;
        QTest::newRow("Cyrillic upper case") << u"ЗИМА"_s << winter;
        QTest::newRow("Polish as written") << u"łódź"_s << QStringList{u"Łódź nocą"_s};
        QTest::newRow("Polish upper case") << u"ŁÓDŹ NOCĄ"_s << QStringList{u"Łódź nocą"_s};
        QTest::newRow("Polish without accents") << u"lodz noca"_s << QStringList{u"Łódź nocą"_s};
        QTest::newRow("o with stroke") << u"øresund"_s << QStringList{u"Øresund"_s};
        QTest::newRow("o with stroke as o") << u"oresund"_s << QStringList{u"Øresund"_s};
        QTest::newRow("ae ligature") << u"ærø"_s << QStringList{u"Ærø færge"_s};
        QTest::newRow("ae ligature as two letters") << u"AERO FAE"_s << QStringList{u"Ærø færge"_s};
        QTest::newRow("French without accents") << u"deja"_s << QStringList{u"Déjà vu"_s};
        QTest::newRow("French with other accents") << u"DEJÀ VÛ"_s << QStringList{u"Déjà vu"_s};
        QTest::newRow("n with tilde") << u"manana"_s << QStringList{u"Mañana"_s};
        QTest::newRow("Greek final sigma") << u"οδος"_s << QStringList{u"ΟΔΟΣ"_s};
        QTest::newRow("Greek without tonos") << u"ΔΡΟΜΟΣ"_s << QStringList{u"ο δρόμος μας"_s};
        QTest::newRow("sharp s") << u"STRASSE"_s << QStringList{u"Straße"_s};
        QTest::newRow("sharp s typed") << u"straße"_s << QStringList{u"Straße"_s};
        const QStringList istanbul{u"İstanbul"_s, u"istanbul"_s, u"ISTANBUL"_s};
        QTest::newRow("Turkish dotted capital") << u"İSTANBUL"_s << istanbul;
        QTest::newRow("Turkish dotless i") << u"ıstanbul"_s << istanbul;
        QTest::newRow("thorn") << u"thorr"_s << QStringList{u"Þórr"_s};
        QTest::newRow("oe ligature") << u"OEUVRE"_s << QStringList{u"œuvre"_s};
        QTest::newRow("d with stroke") << u"dakovo"_s << QStringList{u"Đakovo"_s};
        QTest::newRow("title-case digraph") << u"ǆemal"_s << QStringList{u"ǅemal"_s};
        QTest::newRow("CJK unchanged") << u"日本語"_s << QStringList{u"日本語のうた"_s};
        QTest::newRow("kana voicing kept") << u"はな"_s << QStringList{u"はなび"_s};
        QTest::newRow("kana voiced") << u"ばな"_s << QStringList{u"ばなな"_s};
        QTest::newRow("mixed alphabets") << u"cafe зима 東"_s << QStringList{u"Café Зима 東京"_s};
        QTest::newRow("decomposed accent") << u"café noir"_s << QStringList{u"Cafe\u0301 noir"_s};
        QTest::newRow("underscore for a folded letter") << u"З_МА"_s << winter;
        QTest::newRow("percent between alphabets") << u"caf%東京"_s << QStringList{u"Café Зима 東京"_s};
        QTest::newRow("quote") << u"ROCK 'N'"_s << QStringList{u"Rock 'n' Roll"_s};
    }
    void findsInEveryAlphabet() {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        QStringList expected;
        for (const QString &t : found)
            expected << pathOf_.value(t, u"(no row holds "_s + t + u')');
        expected.sort();
        QCOMPARE(searchPaths(text), expected);
        // A page, as the dialog reads it, finds the same.
        Reply page = lib_->getIndexByQuery(dataDir_, clause(clauses::searchPage(text.toStdString(), 0, 100)));
        QVERIFY2(page.ok, qPrintable(page.describe()));
        QStringList paths = ixd::column(page.value, ixd::Path);
        paths.sort();
        QCOMPARE(paths, expected);
    }

    // Texts written with each letter in one of its forms (case, accents,
    // decomposed accents, stroke, final sigma), searched by pieces of them
    // written in other forms: each search finds exactly the rows whose
    // letters, every form taken as its plain letter, hold the piece's (with
    // '%' between two halves: the first half, then the second). Seeded:
    // VORLANE_SEED chooses another seed; the seed is named on failure.
    void formsOfALetterAreOne() {
        const QList<QStringList> letters{
            {u"a"_s, u"A"_s, u"á"_s, u"Á"_s, u"à"_s, u"ä"_s, u"Å"_s, u"a\u0301"_s},
            {u"o"_s, u"O"_s, u"ó"_s, u"Ö"_s, u"ø"_s, u"Ø"_s, u"ô"_s},
            {u"e"_s, u"E"_s, u"é"_s, u"È"_s, u"ê"_s, u"E\u0308"_s},
            {u"l"_s, u"L"_s, u"ł"_s, u"Ł"_s},
            {u"d"_s, u"D"_s, u"đ"_s, u"Đ"_s, u"ð"_s, u"Ð"_s},
            {u"n"_s, u"N"_s, u"ñ"_s, u"Ń"_s},
            {u"c"_s, u"C"_s, u"ç"_s, u"Č"_s},
            {u"з"_s, u"З"_s},
            {u"и"_s, u"И"_s, u"й"_s, u"Й"_s},
            {u"σ"_s, u"Σ"_s, u"ς"_s},
            {u"ι"_s, u"Ι"_s, u"ί"_s, u"ϊ"_s, u"Ί"_s},
            {u"東"_s},
            {u" "_s}};
        const quint32 seed = qEnvironmentVariableIsSet("VORLANE_SEED") ? qEnvironmentVariableIntValue("VORLANE_SEED") : 36;
        QRandomGenerator rng(seed);
        // A text as letter numbers, and one way of writing it.
        auto lettersOf = [&](int length) {
            QList<int> out;
            for (int i = 0; i < length; ++i)
                out << int(rng.bounded(letters.size()));
            return out;
        };
        auto written = [&](const QList<int> &text) {
            QString out;
            for (int l : text)
                out += letters[l][int(rng.bounded(letters[l].size()))];
            return out;
        };
        auto plain = [](const QList<int> &text) {
            QString out;
            for (int l : text)
                out += QChar(u'A' + l);
            return out;
        };

        QTemporaryDir tmp;
        const QString dataDir = tmp.path() + u"/data"_s;
        QVERIFY(lib_->status(dataDir).ok);
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open((dataDir + u"/index.db"_s).toUtf8().constData(), &db), SQLITE_OK);
        const auto closeDb = qScopeGuard([&] { sqlite3_close(db); });
        QCOMPARE(vorlane::registerFoldedSearch(db), SQLITE_OK);
        QList<QList<int>> rows;
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 0; i < 300; ++i) {
            rows << lettersOf(4 + int(rng.bounded(12)));
            const QByteArray text = written(rows.last()).toUtf8(), path = "/r/" + QByteArray::number(i);
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(db, "INSERT INTO media (Field1, FieldA) VALUES (?1, ?2)", -1, &st, nullptr);
            sqlite3_bind_text(st, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, path.constData(), int(path.size()), SQLITE_TRANSIENT);
            const int rc = sqlite3_step(st);
            sqlite3_finalize(st);
            QCOMPARE(rc, SQLITE_DONE);
        }
        QCOMPARE(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);

        int found = 0;
        for (int k = 0; k < 200; ++k) {
            // A piece of a row (usually found), or letters drawn at random.
            QList<int> piece;
            if (k % 4 != 3) {
                const QList<int> &row = rows[int(rng.bounded(rows.size()))];
                const int length = std::min<int>(int(row.size()), 3 + int(rng.bounded(4)));
                const int from = int(rng.bounded(row.size() - length + 1));
                piece = row.mid(from, length);
            } else {
                piece = lettersOf(3 + int(rng.bounded(3)));
            }
            const bool split = k % 5 == 0 && piece.size() >= 2;
            const int cut = split ? 1 + int(rng.bounded(piece.size() - 1)) : 0;
            const QString typed = split ? written(piece.mid(0, cut)) + u'%' + written(piece.mid(cut)) : written(piece);
            const QRegularExpression rule(
                split ? QRegularExpression::escape(plain(piece.mid(0, cut))) + u".*"_s +
                            QRegularExpression::escape(plain(piece.mid(cut)))
                      : QRegularExpression::escape(plain(piece)));
            QStringList expected;
            for (int i = 0; i < rows.size(); ++i)
                if (rule.match(plain(rows[i])).hasMatch())
                    expected << u"/r/%1"_s.arg(i);
            expected.sort();
            found += !expected.isEmpty();
            Reply r = lib_->getIndexByQuery(dataDir, clause(clauses::search(typed.toStdString())));
            QVERIFY2(r.ok, qPrintable(r.describe()));
            QStringList paths = ixd::column(r.value, ixd::Path);
            paths.sort();
            QVERIFY2(paths == expected, qPrintable(u"seed %1, typed '%2': found %3, expected %4"_s.arg(seed).arg(
                                                       typed, paths.join(u' '), expected.join(u' '))));
        }
        QVERIFY2(found >= 100, qPrintable(u"seed %1: only %2 searches found rows"_s.arg(seed).arg(found)));
    }

    // The list read a page at a time (as the search dialog reads it) is the
    // list read at once, in the same order, whichever way the text is run: a
    // scan, the first rows alone (the page's first eight times its end), the
    // trigram index when those do not fill the page, or the whole table when
    // it is no longer than that.
    void pagesMakeTheList_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("short: scan") << u"a"_s;
        QTest::newRow("first rows, then whole table") << u"caf"_s;
        QTest::newRow("found only past the first rows") << u"bcd"_s;
        QTest::newRow("everything") << QString();
    }
    void pagesMakeTheList() {
        QFETCH(QString, text);
        Reply whole = lib_->getIndexByQuery(dataDir_, clause(clauses::search(text.toStdString())));
        QVERIFY2(whole.ok, qPrintable(whole.describe()));
        const QStringList expected = ixd::column(whole.value, ixd::Path);
        QVERIFY(!expected.isEmpty());
        QStringList paged;
        for (long long from = 0;; from += 2) {
            Reply page = lib_->getIndexByQuery(dataDir_, clause(clauses::searchPage(text.toStdString(), from, 2)));
            QVERIFY2(page.ok, qPrintable(page.describe()));
            const QStringList paths = ixd::column(page.value, ixd::Path);
            QVERIFY(paths.size() <= 2);
            paged += paths;
            if (paths.size() < 2)
                break;
        }
        QCOMPARE(paged, expected);
    }

    // Inserts, updates and deletes reach the trigram index (by triggers), so
    // the index never misses a row the clause would select.
    void searchFollowsWrites() {
        insert(u"/w/new.mp3"_s, u"zebra crossing"_s);
        QCOMPARE(searchPaths(u"zebra"_s), QStringList{u"/w/new.mp3"_s});
        exec(u"UPDATE media SET Field1 = 'okapi walk' WHERE FieldA = '/w/new.mp3'"_s);
        QCOMPARE(searchPaths(u"zebra"_s), QStringList{});
        QCOMPARE(searchPaths(u"okapi"_s), QStringList{u"/w/new.mp3"_s});
        exec(u"DELETE FROM media WHERE FieldA = '/w/new.mp3'"_s);
        QCOMPARE(searchPaths(u"okapi"_s), QStringList{});
        insert(u"/w/again.mp3"_s, u"okapi again"_s); // may take the deleted row's id
        QCOMPARE(searchPaths(u"okapi"_s), QStringList{u"/w/again.mp3"_s});
    }
};

QTEST_GUILESS_MAIN(TestIndexSearch)
#include "tst_index_search.moc"
