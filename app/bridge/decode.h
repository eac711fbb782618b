// Checking and decoding reply values into records.
//
// A reply value is a utils_value tree (see utils.h): null, bool, integer,
// double, text, bytes or array. Records arrive as arrays whose length is
// checked first, then the kind of each value; nested records are decoded the
// same way. Every mismatch throws BridgeError with code MALFORMED_REPLY.
#pragma once

#include "records.h"
#include "utils.h"

#include <QByteArray>
#include <QList>
#include <QVariant>

namespace decode {

using Value = utils_value;

qint64 integer(const Value &value);
QString text(const Value &value);
QByteArray bytes(const Value &value);
QStringList texts(const Value &value);
// Nothing: any value is accepted and dropped.
void nothing(const Value &value);
// Any value as a QVariant tree: null (invalid), bool, qint64, double,
// QString, QByteArray or QVariantList.
QVariant variant(const Value &value);

IXD ixd(const Value &value);
QList<IXD> ixdList(const Value &value);
NamedGroup namedGroup(const Value &value);
GroupedList groupedList(const Value &value);
astatus status(const Value &value);
StringFile stringFile(const Value &value);
QList<ResumePlace> resumePlaces(const Value &value);

}
