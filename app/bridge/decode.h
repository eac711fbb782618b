// Checking and decoding reply values into records.
//
// A reply value arrives as a QVariant tree: null (invalid QVariant), bool,
// qint64, double, QString (text), QByteArray (bytes) or QVariantList (array).
// Records arrive as arrays whose length is checked first, then the kind of
// each value; nested records are decoded the same way. Every mismatch throws
// BridgeError with code MALFORMED_REPLY.
#pragma once

#include "records.h"

#include <QByteArray>
#include <QList>
#include <QVariant>

namespace decode {

qint64 integer(const QVariant &value);
QString text(const QVariant &value);
QByteArray bytes(const QVariant &value);
QVariantList list(const QVariant &value);
QStringList texts(const QVariant &value);
// Nothing: any value is accepted and dropped.
void nothing(const QVariant &value);

IXD ixd(const QVariant &value);
QList<IXD> ixdList(const QVariant &value);
NamedGroup namedGroup(const QVariant &value);
GroupedList groupedList(const QVariant &value);
astatus status(const QVariant &value);
StringFile stringFile(const QVariant &value);

}
