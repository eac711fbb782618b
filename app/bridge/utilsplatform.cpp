/*
 * Registers the reply function with the library, then copies call arguments into memory the
 * library allocates. A list or file box is allocated first, then its text fields are filled by
 * text(), which encodes through bytes().
 */
#include "utilsplatform.h"

#include "replyports.h"

#include <cstring>

UtilsPlatform::UtilsPlatform(std::unique_ptr<QLibrary> library)
    : m_wire(std::move(library))
{
    // The inner call resolves the function, throwing BridgeError when it is missing; the outer one
    // invokes it.
    m_wire(m_wire.store_dart_post_cobject)(&postReply);
}

wire_uint_8_list *UtilsPlatform::bytes(const QByteArray &value)
{
    // Counts bytes, not characters: "é" gives 2.
    const auto length = int32_t(value.size());
    wire_uint_8_list *list = m_wire(m_wire.new_uint_8_list_0)(length);
    if (length > 0)
        std::memcpy(list->ptr, value.constData(), size_t(length));
    return list;
}

wire_uint_8_list *UtilsPlatform::text(const QString &value)
{
    return bytes(value.toUtf8());
}

wire_StringList *UtilsPlatform::textList(const QStringList &values)
{
    wire_StringList *list = m_wire(m_wire.new_StringList_0)(int32_t(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i)
        list->ptr[i] = text(values[i]);
    return list;
}

wire_StringFile *UtilsPlatform::stringFile(const StringFile &file)
{
    wire_StringFile *box = m_wire(m_wire.new_box_autoadd_string_file_0)();
    box->content = text(file.content);
    box->path = text(file.path);
    return box;
}
