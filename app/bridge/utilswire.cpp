/*
 * Takes ownership of the library and loads it unless already loaded.
 */
#include "utilswire.h"

UtilsWire::UtilsWire(std::unique_ptr<QLibrary> library)
    : m_library(std::move(library))
{
    if (!m_library->isLoaded() && !m_library->load())
        throw BridgeError(BridgeError::loadFailed, m_library->errorString());
}
