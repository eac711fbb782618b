/*
 * Locates the index library next to the module this code was linked into and builds the one client
 * over it. UtilsLoader::load goes through loadDll on each call and keeps nothing but whether it
 * has already reported a failure.
 */
#include "api.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <utility>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {
// The folder of the module that holds this code (data/app.so).
QString applicationLibraryFolder()
{
#ifdef Q_OS_WIN
    // The address of this very function identifies the module, and the unchanged reference count
    // means there is no handle to release afterwards.
    HMODULE module = nullptr;
    wchar_t name[MAX_PATH * 4];
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&applicationLibraryFolder), &module)
        && GetModuleFileNameW(module, name, DWORD(std::size(name))) > 0)
        return QFileInfo(QString::fromWCharArray(name)).absolutePath();
#else
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&applicationLibraryFolder), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
#endif
    return {};
}
}

QString utilsLibraryName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("utils.dll");
#else
    return QStringLiteral("libutils.so");
#endif
}

QString utilsLibraryPath()
{
    return QDir(applicationLibraryFolder()).filePath(utilsLibraryName());
}

std::unique_ptr<UtilsImpl> loadDll(const QString &path)
{
    // Constructing a QLibrary only names the file; the UtilsImpl takes ownership of it.
    return std::make_unique<UtilsImpl>(std::make_unique<QLibrary>(path));
}

std::unique_ptr<UtilsImpl> UtilsLoader::load()
{
    // The code is tested before std::exchange runs, so a CLIENT_EXISTS failure does not use up the
    // single report. The same exception goes on to the caller whether or not a line was printed.
    try {
        return loadDll(m_path);
    } catch (const BridgeError &error) {
        // Another client is no fault of the library file.
        if (error.code() != BridgeError::clientExists && !std::exchange(m_reported, true))
            std::fprintf(stderr, "vorlane: the index library %s cannot be used, so the library pages stay empty: %s\n",
                         qUtf8Printable(m_path), qUtf8Printable(error.message()));
        throw;
    }
}
