#include "decode.h"

#include "bridgeerror.h"

namespace decode {
namespace {

[[noreturn]] void malformed(const QString &message)
{
    throw BridgeError(BridgeError::malformedReply, message);
}

QString kindName(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType: return QStringLiteral("null");
    case QMetaType::Bool: return QStringLiteral("bool");
    case QMetaType::LongLong: return QStringLiteral("integer");
    case QMetaType::Double: return QStringLiteral("double");
    case QMetaType::QString: return QStringLiteral("text");
    case QMetaType::QByteArray: return QStringLiteral("bytes");
    case QMetaType::QVariantList: return QStringLiteral("list");
    default: return QString::fromLatin1(value.typeName());
    }
}

void expectKind(const QVariant &value, int typeId, const char *expected)
{
    if (value.typeId() != typeId)
        malformed(QStringLiteral("unexpected type: expect %1 but see %2").arg(QLatin1String(expected), kindName(value)));
}

// The record's values, after the length check.
QVariantList record(const QVariant &value, qsizetype length)
{
    const QVariantList values = list(value);
    if (values.size() != length)
        malformed(QStringLiteral("unexpected arr length: expect %1 but see %2").arg(length).arg(values.size()));
    return values;
}

template<typename T, typename Decode>
QList<T> each(const QVariant &value, Decode decodeOne)
{
    const QVariantList values = list(value);
    QList<T> out;
    out.reserve(values.size());
    for (const QVariant &element : values)
        out.append(decodeOne(element));
    return out;
}

}

qint64 integer(const QVariant &value)
{
    expectKind(value, QMetaType::LongLong, "integer");
    return value.toLongLong();
}

QString text(const QVariant &value)
{
    expectKind(value, QMetaType::QString, "text");
    return value.toString();
}

QByteArray bytes(const QVariant &value)
{
    expectKind(value, QMetaType::QByteArray, "bytes");
    return value.toByteArray();
}

QVariantList list(const QVariant &value)
{
    expectKind(value, QMetaType::QVariantList, "list");
    return value.toList();
}

QStringList texts(const QVariant &value)
{
    return each<QString>(value, text);
}

void nothing(const QVariant &) {}

IXD ixd(const QVariant &value)
{
    const QVariantList v = record(value, IXD::fieldCount);
    IXD item;
    item.id = integer(v[0]);
    item.title = text(v[1]);
    item.extra1 = text(v[2]);
    item.album = text(v[3]);
    item.artist = text(v[4]);
    item.sideNote = text(v[5]);
    item.path = text(v[6]);
    item.extra2 = text(v[7]);
    item.extraList = list(v[8]); // its values are never read
    item.detail = text(v[9]);
    item.albumArtist = text(v[10]);
    item.caption = text(v[11]);
    return item;
}

QList<IXD> ixdList(const QVariant &value)
{
    return each<IXD>(value, ixd);
}

NamedGroup namedGroup(const QVariant &value)
{
    const QVariantList v = record(value, NamedGroup::fieldCount);
    return {text(v[0]), ixdList(v[1])};
}

GroupedList groupedList(const QVariant &value)
{
    const QVariantList v = record(value, GroupedList::fieldCount);
    return {texts(v[0]), each<NamedGroup>(v[1], namedGroup)};
}

astatus status(const QVariant &value)
{
    const QVariantList v = record(value, astatus::fieldCount);
    return {text(v[0]), integer(v[1]), text(v[2]), integer(v[3])};
}

StringFile stringFile(const QVariant &value)
{
    const QVariantList v = record(value, StringFile::fieldCount);
    return {text(v[0]), text(v[1])};
}

}
