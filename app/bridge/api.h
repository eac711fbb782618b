// Opening the index library: where it is found, and the client over it.
#pragma once

#include "utilsimpl.h"

#include <QString>

#include <memory>

// The index library's file name: "utils.dll" on Windows, "libutils.so" elsewhere.
QString utilsLibraryName();

// Where the index library is opened from: the application's own folder (the
// folder of data/app.so), by full path, never through the library search
// path or the current directory.
QString utilsLibraryPath();

// Opens the index library at `path` and builds the client over it; throws
// BridgeError with the loader's message when the library cannot be opened
// (and CLIENT_EXISTS while another client exists).
std::unique_ptr<UtilsImpl> loadDll(const QString &path = utilsLibraryPath());
