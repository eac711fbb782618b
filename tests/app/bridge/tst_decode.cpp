/*
 * Checks the decode functions on value trees made in memory, without loading a library. ValueTree
 * turns a QVariant tree into the library's structs, and reply keeps the result alive while a
 * decoder reads it. wellFormedRecords compares the decoded fields, while malformed runs a table of
 * wrong lengths and types and expects the exact message for each. Most rows start from the good
 * record of ixdValues or from small hand-written lists.
 */
#include "bridge/bridgeerror.h"
#include "bridge/decode.h"

#include <QTest>

#include <deque>
#include <functional>
#include <vector>

namespace {
// Builds the library's value tree for a QVariant tree, as a reply would
// arrive; the tree lives as long as the builder.
class ValueTree
{
public:
    // The kind follows the type the QVariant holds, so integers must be written as qint64: a plain
    // int matches no case and becomes null. Lists are built by recursion.
    utils_value build(const QVariant &value)
    {
        utils_value out{};
        switch (value.typeId()) {
        case QMetaType::Bool: out.kind = UTILS_BOOL; out.as.boolean = value.toBool(); break;
        case QMetaType::LongLong: out.kind = UTILS_INT64; out.as.int64 = value.toLongLong(); break;
        case QMetaType::Double: out.kind = UTILS_DOUBLE; out.as.real = value.toDouble(); break;
        case QMetaType::QString:
        case QMetaType::QByteArray: {
            // Text is converted to UTF-8 and kept in m_bytes, because the struct holds only a
            // pointer and a length.
            const QByteArray &data = m_bytes.emplace_back(
                value.typeId() == QMetaType::QString ? value.toString().toUtf8() : value.toByteArray());
            out.kind = value.typeId() == QMetaType::QString ? UTILS_TEXT : UTILS_BYTES;
            out.as.bytes = {reinterpret_cast<const uint8_t *>(data.constData()), data.size()};
            break;
        }
        case QMetaType::QVariantList: {
            // The recursive calls below append to m_arrays while this reference is in use. A
            // deque's emplace_back leaves references to its elements valid, where a vector could
            // move them.
            std::vector<utils_value> &items = m_arrays.emplace_back();
            for (const QVariant &item : value.toList())
                items.push_back(build(item));
            out.kind = UTILS_ARRAY;
            // Taken after the loop, since push_back may move the items while the vector grows.
            out.as.array = {items.data(), int64_t(items.size())};
            break;
        }
        // An invalid QVariant, used for null in these tests, ends up here.
        default: out.kind = UTILS_NULL;
        }
        return out;
    }

private:
    std::deque<QByteArray> m_bytes;
    std::deque<std::vector<utils_value>> m_arrays;
};

// The value of a reply; the trees live until the end of the test.
const utils_value &reply(const QVariant &value)
{
    // Static, so that the returned reference and the pointers inside it outlive the call; deques,
    // so that a later reply does not move earlier ones.
    static std::deque<ValueTree> trees;
    static std::deque<utils_value> roots;
    return roots.emplace_back(trees.emplace_back().build(value));
}

QVariantList ixdValues()
{
    // The rows in malformed_data change these values by position: 0 is the id, 1 the title and 8
    // the extra list.
    return {qint64(5), "title", "", "album", "artist", "3:25", "/m/a.mp3", "", QVariantList{qint64(1), QVariant()},
            "detail", "albumArtist", "None"};
}

QVariantList without(QVariantList values, int count)
{
    // `values` is a copy, so the caller's list keeps its length. The count must not exceed the
    // number of values.
    while (count-- > 0)
        values.removeLast();
    return values;
}

QVariantList with(QVariantList values, int at, const QVariant &value)
{
    // Replaces a value without changing the length, so a decoder gets past the length check and
    // reaches the type check. `at` must be an existing index.
    values[at] = value;
    return values;
}

using Decoder = std::function<void(const utils_value &)>;
}

// Makes the function type known to QVariant, which the test table needs to hold it in a column.
Q_DECLARE_METATYPE(Decoder)

class TestDecode : public QObject
{
    Q_OBJECT
private slots:
    void wellFormedRecords();
    void malformed_data();
    void malformed();
};

void TestDecode::wellFormedRecords()
{
    const IXD item = decode::ixd(reply(ixdValues()));
    QCOMPARE(item.id, 5);
    QCOMPARE(item.title, QStringLiteral("title"));
    QCOMPARE(item.album, QStringLiteral("album"));
    QCOMPARE(item.artist, QStringLiteral("artist"));
    QCOMPARE(item.sideNote, QStringLiteral("3:25"));
    QCOMPARE(item.path, QStringLiteral("/m/a.mp3"));
    QCOMPARE(item.extraList, (QVariantList{qint64(1), QVariant()})); // kept, never read
    QCOMPARE(item.detail, QStringLiteral("detail"));
    QCOMPARE(item.albumArtist, QStringLiteral("albumArtist"));
    QCOMPARE(item.caption, QStringLiteral("None"));

    // The outer list has two parts, the names and the groups; each group is again a pair of its
    // name and its items.
    const GroupedList grouped = decode::groupedList(reply(QVariantList{
        QVariantList{"2026"}, QVariantList{QVariantList{"2026", QVariantList{ixdValues(), ixdValues()}}}}));
    QCOMPARE(grouped.names, QStringList{"2026"});
    QCOMPARE(grouped.groups.size(), 1);
    QCOMPARE(grouped.groups[0].name, QStringLiteral("2026"));
    QCOMPARE(grouped.groups[0].items.size(), 2);

    // Both parts must be there, but each may be empty. A list with only one part is among the
    // malformed cases.
    const GroupedList empty = decode::groupedList(reply(QVariantList{QVariantList{}, QVariantList{}}));
    QVERIFY(empty.names.isEmpty() && empty.groups.isEmpty());

    QCOMPARE(decode::status(reply(QVariantList{"files", qint64(3), "folders", qint64(1)})),
             (astatus{"files", 3, "folders", 1}));
    QCOMPARE(decode::stringFile(reply(QVariantList{"[00:01.00]a", "/d/a.lrc"})),
             (StringFile{"[00:01.00]a", "/d/a.lrc"}));
    // The length 4 is given because a plain C string would end at the zero. The bytes make three
    // characters: "ä", the zero and "b".
    const QString odd = QString::fromUtf8("\xc3\xa4\0b", 4); // non-ASCII and a zero inside
    QCOMPARE(decode::texts(reply(QVariantList{"a", odd, ""})), (QStringList{"a", odd, ""}));
    QCOMPARE(decode::bytes(reply(QByteArray("\0\1", 2))), QByteArray("\0\1", 2));
    // Any value as a tree, as error details arrive.
    const QVariantList mixed{true, qint64(-7), 2.5, "t", QByteArray("b"), QVariant(), QVariantList{}};
    // One value of each kind that ValueTree builds, turned there and back; the result must equal
    // the input.
    QCOMPARE(decode::variant(reply(mixed)), QVariant(mixed));
}

void TestDecode::malformed_data()
{
    QTest::addColumn<Decoder>("decoder");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("message");

    // The decoded value is dropped, as only the error matters here.
    const Decoder ixd = [](const utils_value &v) { decode::ixd(v); };
    const Decoder grouped = [](const utils_value &v) { decode::groupedList(v); };
    const Decoder status = [](const utils_value &v) { decode::status(v); };
    const Decoder file = [](const utils_value &v) { decode::stringFile(v); };
    const Decoder group = [](const utils_value &v) { decode::namedGroup(v); };

    // One value removed from 12 leaves 11; the next row adds one to reach 13, so both sides of the
    // exact length are tried.
    QTest::newRow("IXD of 11") << ixd << QVariant(without(ixdValues(), 1))
                               << "unexpected arr length: expect 12 but see 11";
    QTest::newRow("IXD of 13") << ixd << QVariant(ixdValues() << "extra")
                               << "unexpected arr length: expect 12 but see 13";
    // The text "5" looks like a number but must not be converted.
    QTest::newRow("IXD id as text") << ixd << QVariant(with(ixdValues(), 0, "5"))
                                    << "unexpected type: expect integer but see text";
    QTest::newRow("IXD title as integer") << ixd << QVariant(with(ixdValues(), 1, qint64(1)))
                                          << "unexpected type: expect text but see integer";
    QTest::newRow("IXD extraList as text") << ixd << QVariant(with(ixdValues(), 8, "x"))
                                           << "unexpected type: expect list but see text";
    QTest::newRow("IXD not a list") << ixd << QVariant("x") << "unexpected type: expect list but see text";
    QTest::newRow("group of 3 inside a grouped list")
        << grouped << QVariant(QVariantList{QVariantList{"g"}, QVariantList{QVariantList{"g", QVariantList{}, "x"}}})
        << "unexpected arr length: expect 2 but see 3";
    // The item is short by two, 12 - 2 = 10. The message is about the nested item, not about the
    // group, whose own length of 2 is right.
    QTest::newRow("short item inside a group")
        << group << QVariant(QVariantList{"g", QVariantList{without(ixdValues(), 2)}})
        << "unexpected arr length: expect 12 but see 10";
    QTest::newRow("grouped list of 1") << grouped << QVariant(QVariantList{QVariantList{}})
                                       << "unexpected arr length: expect 2 but see 1";
    // An empty list of groups is valid, so the error can come only from the integer among the
    // names.
    QTest::newRow("grouped names not texts") << grouped << QVariant(QVariantList{QVariantList{qint64(1)}, QVariantList{}})
                                             << "unexpected type: expect text but see integer";
    QTest::newRow("status of 3") << status << QVariant(QVariantList{"a", qint64(1), "b"})
                                 << "unexpected arr length: expect 4 but see 3";
    // A double is not rounded to an integer, even where the record has its right length of 4.
    QTest::newRow("status count as double") << status << QVariant(QVariantList{"a", 1.5, "b", qint64(2)})
                                            << "unexpected type: expect integer but see double";
    QTest::newRow("string file of 3") << file << QVariant(QVariantList{"a", "b", "c"})
                                      << "unexpected arr length: expect 2 but see 3";
    QTest::newRow("string file of 0") << file << QVariant(QVariantList{})
                                      << "unexpected arr length: expect 2 but see 0";
}

void TestDecode::malformed()
{
    QFETCH(Decoder, decoder);
    QFETCH(QVariant, value);
    QFETCH(QString, message);
    try {
        // The message is compared word for word, so a change to the decoder's wording must be made
        // in the table too.
        decoder(reply(value));
        // Fails the row when the decoder accepts the value; otherwise a missing check would go
        // unnoticed.
        QFAIL("decoded a malformed reply");
    } catch (const BridgeError &error) {
        QCOMPARE(error.message(), message);
        QCOMPARE(error.code(), BridgeError::malformedReply);
    }
}

QTEST_GUILESS_MAIN(TestDecode)
#include "tst_decode.moc"
