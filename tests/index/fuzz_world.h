// A model-based run of what users' machines do to a library, against the real
// index library (watching, and walks in between): songs added, deleted,
// renamed, moved within and between two library folders, retagged (in place
// or through a temporary, with or without a rename), copied to the other
// folder with the original deleted, replaced by a lookalike (same size and
// time); a disk unmounted and mounted again, a folder made unreadable, a stat
// broken (the stat shim); the library restarted (a change made while it was
// not loaded) and songs opened by path. The model says which file each id
// belongs to; after every step the index must agree with it:
//   - every file that exists and was seen has the id the model gives it,
//     at its path once the library could see it there;
//   - no id is ever on two files, nor given to another file after its own
//     is gone; a new file gets an id never seen;
//   - a row goes only when its file is gone, and after a walk that could
//     see its folder it is gone;
//   - the opened mark and the lyric link follow their id.
//
// Thread: the test's main thread; the process must be in a mount namespace of
// its own when `mounts` is true (identity::enterPrivateMountNamespace).
#pragma once

#include "identity_support.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <vector>

class FuzzWorld {
public:
    FuzzWorld(const QString &root, quint64 seed, bool mounts);
    ~FuzzWorld();

    // Folders, disks, the library loaded and watching, a few songs indexed.
    QString start();
    // One random operation, the index settled, and the model checked:
    // "" or what disagrees.
    QString step(int number);
    // The operations so far, one a line: enough to replay with the seed.
    const QStringList &log() const { return log_; }

private:
    struct File {
        int key = 0;
        QString path;       // where it is now
        QString seenAt;     // where the index last had it ("" never)
        identity::Mp3 song;
        qint64 id = -1;     // its id once seen
        bool opened = false;
        QString link;
    };
    struct Retired {        // a deleted file's row, until a walk proves it gone
        qint64 id;
        QString seenAt;
        bool opened;
        QString link;
        identity::Mp3 song;
    };
    struct Departed {       // a gone row, kept by who its file was
        qint64 id;
        bool opened;
        QString link;
    };
    using Payload = std::pair<quint32, int>; // the audio: what tags leave alone
    static Payload payloadOf(const identity::Mp3 &song) { return {song.stamp, song.frames}; }
    // The rows gone in this check: each passes its id to the one newer copy
    // of its payload, or departs.
    void settleGone(const std::vector<Retired> &gone);
    // The id a file seen for the first time may take over: the one
    // departed row of its payload (-1 when none); taken out when `take`.
    qint64 departedFor(File &f, bool take);

    // Operations; each returns what it did ("" when it found nothing to do).
    QString add();
    QString remove();
    QString rename(bool retag, File *f = nullptr); // a file picked when none is given
    QString move(bool betweenLibraries);
    QString retag();
    QString copyThenDelete();
    QString duplicate();
    QString lookalike();
    QString unmountDisk();
    QString mountDisk();
    QString lockFolder();
    QString unlockFolder();
    QString breakStat();
    QString fixStat();
    QString restart(bool changeWhileClosed);
    QString open();
    QString link();

    QString check(bool walked);
    bool load();
    bool walk();

    // Where the library can see now, and where its watch sees changes.
    bool visible(const QString &path) const;
    bool watched(const QString &path) const;
    QString libraryOf(const QString &path) const;
    File *pick(const std::function<bool(const File &)> &fit);
    QString pickFolder(const std::function<bool(const QString &)> &fit);
    QString newName(const File &f) const;
    QString writeSong(File &f, bool throughTemporary);
    void forget(std::size_t index);
    QString rel(const QString &path) const { return path.mid(root_.size() + 1); }
    QString describe(const File &f) const;

    QString root_, lib1_, lib2_, sentinels_, data_;
    QStringList folders_;  // album folders songs go into
    QStringList disks_;    // mount points (a disk's whole contents at each)
    QSet<QString> unmounted_, unwatched_, locked_;
    QString broken_;       // the name the stat shim breaks, or ""
    bool mounts_;
    std::mt19937_64 random_;
    std::unique_ptr<UtilsClient> lib_;
    std::vector<File> files_;
    std::vector<Retired> retired_;
    std::map<Payload, std::vector<Departed>> departed_;
    QSet<qint64> seen_, gone_;
    int nextKey_ = 1, settled_ = 0;
    bool needWalk_ = false;   // the step changed what no watch sees: it ends with a walk
    bool needBatch_ = false;  // the step's watch batch must be in before a walk (a move between folders)
    QStringList log_;
};
