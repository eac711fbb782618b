/*
 * Brings paths and file URLs to one absolute text. The overloads all end in cleanAbsolute, and a
 * URL that names no local file gives the empty text.
 */
#include "outsidepaths.h"

#include <QDir>

namespace {
bool isFileUrl(const QString &text)
{
    return text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
}

QString cleanAbsolute(const QString &path, const QString &currentDirectory)
{
    // With "/m/a" as current directory, "../b.mp3" becomes "/m/b.mp3"; an absolute path ignores
    // that directory.
    return QDir::toNativeSeparators(QDir::cleanPath(QDir(currentDirectory).absoluteFilePath(path)));
}
}

QString pathFromOutside(const QString &text, const QString &currentDirectory)
{
    if (text.isEmpty())
        return {};
    if (isFileUrl(text)) {
        const QUrl url(text);
        return url.isLocalFile() ? cleanAbsolute(url.toLocalFile(), currentDirectory) : QString();
    }
    return cleanAbsolute(text, currentDirectory);
}

QString pathFromOutside(const QString &text)
{
    return pathFromOutside(text, QDir::currentPath());
}

QString pathFromOutside(const QUrl &url)
{
    return url.isLocalFile() ? pathFromOutside(url.toLocalFile()) : QString();
}
