/*
 * Turns a reply tree into Qt values and records, throwing at the first mismatch. The record
 * decoders check the array length through record(), then hand each element to a scalar or nested
 * decoder that checks its kind. The spans passed around inside are views into the reply, while the
 * returned values own their data, so decoding must finish while the reply is still valid.
 */
#include "decode.h"

#include "bridgeerror.h"

#include <span>

namespace decode {
namespace {

[[noreturn]] void malformed(const QString &message)
{
    throw BridgeError(BridgeError::malformedReply, message);
}

// Names a kind for error messages only; a kind outside the list becomes "unknown" rather than
// failing a second time.
QLatin1String kindName(int kind)
{
    switch (kind) {
    case UTILS_NULL: return QLatin1String("null");
    case UTILS_BOOL: return QLatin1String("bool");
    case UTILS_INT64: return QLatin1String("integer");
    case UTILS_DOUBLE: return QLatin1String("double");
    case UTILS_TEXT: return QLatin1String("text");
    case UTILS_BYTES: return QLatin1String("bytes");
    case UTILS_ARRAY: return QLatin1String("list");
    default: return QLatin1String("unknown");
    }
}

// Must run before a member of the union `as` is read, since the kind alone tells which member is
// set.
void expectKind(const Value &value, int kind)
{
    if (value.kind != kind)
        malformed(QStringLiteral("unexpected type: expect %1 but see %2").arg(kindName(kind), kindName(value.kind)));
}

// A view, not a copy: it is valid only as long as the reply's own array.
std::span<const Value> list(const Value &value)
{
    expectKind(value, UTILS_ARRAY);
    return {value.as.array.items, std::size_t(value.as.array.len)};
}

// The record's values, after the length check.
std::span<const Value> record(const Value &value, qsizetype length)
{
    // The length check is what makes the fixed indexes in the callers valid. An 11-value array for
    // an IXD throws "unexpected arr length: expect 12 but see 11" before v[11] is touched.
    const std::span<const Value> values = list(value);
    if (qsizetype(values.size()) != length)
        malformed(QStringLiteral("unexpected arr length: expect %1 but see %2").arg(length).arg(values.size()));
    return values;
}

// Decodes the elements in order. An empty array gives an empty list, and one bad element throws
// away the whole list, so callers never see a partial result.
template<typename T, typename Decode>
QList<T> each(const Value &value, Decode decodeOne)
{
    const std::span<const Value> values = list(value);
    QList<T> out;
    out.reserve(qsizetype(values.size()));
    for (const Value &element : values)
        out.append(decodeOne(element));
    return out;
}

}

qint64 integer(const Value &value)
{
    expectKind(value, UTILS_INT64);
    return value.as.int64;
}

QString text(const Value &value)
{
    expectKind(value, UTILS_TEXT);
    // The length is passed explicitly, so the data needs no terminating zero and may contain
    // zeros.
    return QString::fromUtf8(reinterpret_cast<const char *>(value.as.bytes.data), qsizetype(value.as.bytes.len));
}

QByteArray bytes(const Value &value)
{
    expectKind(value, UTILS_BYTES);
    // This constructor copies the bytes, so the result outlives the reply.
    return QByteArray(reinterpret_cast<const char *>(value.as.bytes.data), qsizetype(value.as.bytes.len));
}

QStringList texts(const Value &value)
{
    return each<QString>(value, text);
}

void nothing(const Value &) {}

// Recurses through nested arrays. An unknown kind becomes an invalid QVariant, the same as null,
// instead of an error.
QVariant variant(const Value &value)
{
    switch (value.kind) {
    case UTILS_BOOL: return QVariant(value.as.boolean);
    case UTILS_INT64: return QVariant(qint64(value.as.int64));
    case UTILS_DOUBLE: return QVariant(value.as.real);
    case UTILS_TEXT: return text(value);
    case UTILS_BYTES: return bytes(value);
    case UTILS_ARRAY: {
        QVariantList items;
        items.reserve(qsizetype(value.as.array.len));
        for (const Value &item : list(value))
            items.append(variant(item));
        return items;
    }
    case UTILS_NULL:
    default: return {};
    }
}

IXD ixd(const Value &value)
{
    // The indexes follow the field order of IXD; adding or moving a field means changing
    // fieldCount, the struct and this list together.
    const std::span<const Value> v = record(value, IXD::fieldCount);
    IXD item;
    item.id = integer(v[0]);
    item.title = text(v[1]);
    item.extra1 = text(v[2]);
    item.album = text(v[3]);
    item.artist = text(v[4]);
    item.sideNote = text(v[5]);
    item.path = text(v[6]);
    item.extra2 = text(v[7]);
    // variant() accepts any kind, so without this check a non-array here would not be reported as
    // malformed.
    expectKind(v[8], UTILS_ARRAY);
    item.extraList = variant(v[8]).toList(); // its values are never read
    item.detail = text(v[9]);
    item.albumArtist = text(v[10]);
    item.caption = text(v[11]);
    return item;
}

QList<IXD> ixdList(const Value &value)
{
    return each<IXD>(value, ixd);
}

NamedGroup namedGroup(const Value &value)
{
    const std::span<const Value> v = record(value, NamedGroup::fieldCount);
    return {text(v[0]), ixdList(v[1])};
}

GroupedList groupedList(const Value &value)
{
    // The two lists are decoded independently; their lengths are not compared.
    const std::span<const Value> v = record(value, GroupedList::fieldCount);
    return {texts(v[0]), each<NamedGroup>(v[1], namedGroup)};
}

astatus status(const Value &value)
{
    const std::span<const Value> v = record(value, astatus::fieldCount);
    return {text(v[0]), integer(v[1]), text(v[2]), integer(v[3])};
}

StringFile stringFile(const Value &value)
{
    const std::span<const Value> v = record(value, StringFile::fieldCount);
    return {text(v[0]), text(v[1])};
}

// Each element is itself a three-value record, in the order id, position, length.
QList<ResumePlace> resumePlaces(const Value &value)
{
    return each<ResumePlace>(value, [](const Value &one) {
        const std::span<const Value> v = record(one, ResumePlace::fieldCount);
        return ResumePlace{integer(v[0]), integer(v[1]), integer(v[2])};
    });
}

}
