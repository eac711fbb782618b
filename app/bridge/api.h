// The application's one client of the index library, `api`.
#pragma once

#include "utilsimpl.h"

#include <QString>

// The index library's file name: "utils.dll" on Windows, "libutils.so" elsewhere.
QString utilsLibraryName();

// Where the index library is opened from: the application's own folder (the
// folder of data/app.so), by full path, never through the library search
// path or the current directory.
QString utilsLibraryPath();
// Points the next load at another file (tests load fakes through this).
void setUtilsLibraryPath(const QString &path);

// Opens the index library and builds the client; throws BridgeError with the
// loader's message when the library cannot be opened.
std::unique_ptr<UtilsImpl> loadDll();

// The client, created at its first use. A failed load stores nothing, so the
// next use tries again.
UtilsImpl &api();
// Drops the client (tests only; the application keeps it for its lifetime).
void resetApi();
