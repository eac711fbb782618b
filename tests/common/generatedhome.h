// Test helper: the window tests' own home, a library made by a script in
// it, and its three library folders indexed before the window opens, as a
// user's would be after a first start.
#pragma once

#include "library/libraryindex.h"

#include "awaittask.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

namespace testsupport {

// Runs `bash script dir` (which makes the library), then makes `home` the
// user's home: its music, pictures and videos folders the desktop's user
// directories, its .config and .local/share the settings and data homes.
// An empty text when all went well; else what failed.
inline QString useGeneratedHome(const QString &script, const QString &dir, const QString &home)
{
    QProcess make;
    make.setProcessChannelMode(QProcess::ForwardedChannels);
    make.start(QStringLiteral("bash"), {script, dir});
    if (!make.waitForFinished(240000) || make.exitCode() != 0)
        return QStringLiteral("%1 failed").arg(script);
    if (!QDir().mkpath(home + QStringLiteral("/.config")))
        return QStringLiteral("no %1/.config").arg(home);
    QFile dirs(home + QStringLiteral("/.config/user-dirs.dirs"));
    if (!dirs.open(QIODevice::WriteOnly))
        return dirs.errorString();
    dirs.write("XDG_MUSIC_DIR=\"$HOME/Music\"\nXDG_PICTURES_DIR=\"$HOME/Pictures\"\nXDG_VIDEOS_DIR=\"$HOME/Videos\"\n");
    dirs.close();
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toUtf8());
    return {};
}

// Indexes the user's library folders (music, pictures, videos: the first
// three of the index library's folders; the last is its own) through
// `index`; how many were indexed.
inline qsizetype indexUserFolders(LibraryIndex &index)
{
    const QStringList library = awaitTask(index.folders()).mid(0, 3);
    const QString dataDir = awaitTask(index.dataDir());
    for (const QString &folder : library)
        awaitTask(index.client().indexfolder(dataDir, folder), 120000);
    return library.size();
}

}
