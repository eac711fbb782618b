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

// Opens the index library at one path as often as it is asked to, and says
// once, on standard error, why it could not: which file, and the loader's
// reason. Every page asks again and fails the same way; a line for each
// would bury the first, silence would leave the user guessing. One per
// client owner (LibraryIndex). Thread: the owner's.
class UtilsLoader
{
public:
    explicit UtilsLoader(QString path = utilsLibraryPath())
        : m_path(std::move(path))
    {
    }

    // loadDll(path): the client, or BridgeError as loadDll throws it.
    std::unique_ptr<UtilsImpl> load();
    const QString &path() const { return m_path; }

private:
    QString m_path;
    bool m_reported = false;
};
