// Argument encoders over the bridge's base: every argument is put into
// memory from the library's own allocators, which the library frees once the
// argument is passed to an entry point.
#pragma once

#include "records.h"
#include "utilswire.h"

#include <QByteArray>
#include <QStringList>

class UtilsPlatform
{
public:
    // Loads the library and registers the reply channel once.
    explicit UtilsPlatform(std::unique_ptr<QLibrary> library);

    UtilsWire &wire() { return m_wire; }

    // A text is its UTF-8 bytes, no terminating zero; the empty text is a
    // byte list of length 0.
    wire_uint_8_list *text(const QString &value);
    wire_uint_8_list *bytes(const QByteArray &value);
    wire_StringList *textList(const QStringList &values);
    wire_StringFile *stringFile(const StringFile &file);

private:
    UtilsWire m_wire;
};
