// The index library's native functions, one slot each, resolved by name at
// first use and kept. A missing function fails only the operation that needs
// it, every time it is called.
#pragma once

#include "bridgeerror.h"
#include "utils.h"

#include <QLibrary>

#include <memory>

template<typename Fn>
class WireSlot
{
public:
    explicit WireSlot(const char *name)
        : m_name(name)
    {
    }

    Fn get(QLibrary &library)
    {
        if (!m_fn) {
            m_fn = reinterpret_cast<Fn>(library.resolve(m_name));
            if (!m_fn)
                throw BridgeError(BridgeError::missingEntryPoint,
                                  QStringLiteral("%1: %2").arg(QLatin1String(m_name), library.errorString()));
        }
        return m_fn;
    }

private:
    const char *m_name;
    Fn m_fn = nullptr;
};

#define VORLANE_WIRE_SLOT(name) WireSlot<decltype(&::name)> name{#name}

class UtilsWire
{
public:
    // Takes the loaded library; throws BridgeError(LOAD_FAILED) when it is not.
    explicit UtilsWire(std::unique_ptr<QLibrary> library);

    template<typename Fn>
    Fn operator()(WireSlot<Fn> &slot) { return slot.get(*m_library); }

    VORLANE_WIRE_SLOT(new_uint_8_list_0);
    VORLANE_WIRE_SLOT(new_StringList_0);
    VORLANE_WIRE_SLOT(new_box_autoadd_string_file_0);
    VORLANE_WIRE_SLOT(store_dart_post_cobject);

    VORLANE_WIRE_SLOT(wire_list_of_folders);
    VORLANE_WIRE_SLOT(wire_list_of_groups);
    VORLANE_WIRE_SLOT(wire_getindexbyquery);
    VORLANE_WIRE_SLOT(wire_get_group_list_indexes);
    VORLANE_WIRE_SLOT(wire_marknget);
    VORLANE_WIRE_SLOT(wire_indexfolder);
    VORLANE_WIRE_SLOT(wire_indexfromlist);
    VORLANE_WIRE_SLOT(wire_getinfo);
    VORLANE_WIRE_SLOT(wire_setinfo);
    VORLANE_WIRE_SLOT(wire_getresume);
    VORLANE_WIRE_SLOT(wire_resumeplaces);
    VORLANE_WIRE_SLOT(wire_setresume);
    VORLANE_WIRE_SLOT(wire_tagimage);
    VORLANE_WIRE_SLOT(wire_frameimageascache);
    VORLANE_WIRE_SLOT(wire_get_file);
    VORLANE_WIRE_SLOT(wire_save_file);
    VORLANE_WIRE_SLOT(wire_status);
    VORLANE_WIRE_SLOT(wire_wait_changes);

private:
    std::unique_ptr<QLibrary> m_library;
};

#undef VORLANE_WIRE_SLOT
