#include "api.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {
QString overriddenPath;
std::unique_ptr<UtilsImpl> client;

// The folder of the module that holds this code (data/app.so).
QString applicationLibraryFolder()
{
#ifdef Q_OS_WIN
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
    if (!overriddenPath.isEmpty())
        return overriddenPath;
    return QDir(applicationLibraryFolder()).filePath(utilsLibraryName());
}

void setUtilsLibraryPath(const QString &path)
{
    overriddenPath = path;
}

std::unique_ptr<UtilsImpl> loadDll()
{
    auto library = std::make_unique<QLibrary>(utilsLibraryPath());
    return std::make_unique<UtilsImpl>(std::move(library));
}

UtilsImpl &api()
{
    if (!client)
        client = loadDll();
    return *client;
}

void resetApi()
{
    client.reset();
}
