// What the identity tests share: songs made at test time with real tags
// (retagging changes the tag bytes and the file's size, never the audio), the
// index read back through the library's entry points, the watch waited on by
// state, the stat shim's controls, private mounts, and the capabilities that
// let root read any folder.
#pragma once

#include "utils_client.h"

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <linux/capability.h>

#include <memory>

namespace identity {

constexpr int kBound = 60000; // ms: the bound of every wait on the library

// An MP3 song: `frames` MPEG-1 layer III frames whose audio bytes depend on
// `stamp` (two songs of different stamps differ all through, and are the same
// size), under an ID3v2.3 tag with `title`, optionally an APEv2 tag and an
// ID3v1 tag at its end.
struct Mp3 {
    quint32 stamp = 1;
    QString title;
    bool ape = false;
    bool id3v1 = false;
    int frames = 40;
    QByteArray bytes() const;
};

// A FLAC song with its Vorbis comment replaced by one with `title` (the
// stream info and the audio frames as they were).
QByteArray retitledFlac(const QByteArray &flac, const QString &title);
// A FLAC song of a second's tone made by ffmpeg.
bool makeFlac(const QString &path, int frequency, const QString &title);

bool writeFile(const QString &path, const QByteArray &bytes); // makes its folder
QByteArray readFile(const QString &path);
// Writes `bytes` to a hidden temporary beside `path` and renames it over
// `path` (what many tag editors do).
bool replaceThroughTemporary(const QString &path, const QByteArray &bytes);
// Sets the modification time of `path` to that of `like`.
bool copyModificationTime(const QString &like, const QString &path);

// A row of the index: its id and path.
struct Row {
    qint64 id = -1;
    QString path;
};
QList<Row> rowsUnder(UtilsClient &lib, const QString &dataDir, const QString &folder);
QSet<qint64> openedIds(UtilsClient &lib, const QString &dataDir);
// What is linked to an item id: its lyric (the text slot) and, beside it, the
// place a video was stopped at. linkLyric gives `id` both; linkOf says the
// lyric when both are there, "" when neither, and what is wrong otherwise.
bool linkLyric(UtilsClient &lib, const QString &dataDir, qint64 id, const QString &lyric);
QString linkOf(UtilsClient &lib, const QString &dataDir, qint64 id);
QString statusLabel(UtilsClient &lib, const QString &dataDir);
qint64 idOf(UtilsClient &lib, const QString &dataDir, const QString &path); // -1 without a row

// Waits until the library has taken every change made under its watched
// folders so far: writes a song named `name` into `watchedFolder` (a folder it
// watches and never loses) and waits for its row. Watch batches are run in
// order, so once it is there every change noticed before it is in the index.
bool watchSettled(UtilsClient &lib, const QString &dataDir, const QString &watchedFolder, const QString &name);

// "" when `actual` is `expected`; both, one entry a line, when not.
QString differs(const QStringList &actual, const QStringList &expected);

// The stat shim (statfail_shim.c), when the process was started with it.
namespace shim {
enum How { Stat = 1, Open = 2, Below = 4, UnknownType = 8 };
bool loaded();
bool rule(const QString &name, int err, int how);
void clear();
// Holds the folder watcher before its next wait for events, for as long as
// it lives: everything done meanwhile reaches it together, in one batch.
// `poke` is a file under a watched folder, touched to bring the watcher
// round to its next wait.
class HeldWatch {
public:
    explicit HeldWatch(const QString &poke);
    ~HeldWatch() { release(); }
    HeldWatch(const HeldWatch &) = delete;
    HeldWatch &operator=(const HeldWatch &) = delete;
    bool isHeld() const { return held_; }
    void release();

private:
    bool held_ = false;
};
} // namespace shim

// Private mounts: the process gets a mount namespace of its own, with every
// mount private, so that the mounts it makes are seen by it alone. Call on
// the main thread before the library starts its threads (they take the
// namespace of the thread that starts them). Returns why not, or "".
QString enterPrivateMountNamespace();
bool mountTmpfs(const QString &at);
bool bindMount(const QString &from, const QString &at);
bool unmount(const QString &at);

// Without the capabilities that let root read any folder, for as long as it
// lives, on this thread and in the threads it starts meanwhile: a folder with
// mode 000 is then unreadable for root too.
class WithoutDacOverride {
public:
    WithoutDacOverride();
    ~WithoutDacOverride();
    WithoutDacOverride(const WithoutDacOverride &) = delete;
    WithoutDacOverride &operator=(const WithoutDacOverride &) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] = {};
    bool lowered_ = false;
};

// The start of every situation: songs A/a.mp3, A/b.flac and B/c.mp3 in the
// library folder root/music, indexed, with c opened (its mark) and b linked
// to a lyric (its text slot); a second library folder root/other, where the
// watch is waited on. `state()` tells what became of each of them.
class ThreeSongs {
public:
    // `flac` is a FLAC song to copy as b.
    ThreeSongs(const QString &root, const QByteArray &flac);

    QString root, music, other, data;
    Mp3 a{101, QStringLiteral("A")}, c{103, QStringLiteral("C")};
    QByteArray b;
    QMap<QString, qint64> ids; // "a", "b", "c" -> id at the start

    // Writes the songs into music (made by the caller when it is to be a
    // mount or a link), indexes both folders, opens c and links b.
    bool start();
    // The library loaded anew (its threads without the capabilities that
    // read any folder: see WithoutDacOverride), and unloaded.
    bool load();
    void unload() { lib.reset(); }
    bool watch();  // both folders watched
    bool settle(); // every change noticed so far taken (watchSettled in other)
    bool walk();   // both folders indexed whole
    QString path(const QString &relative) const { return root + u'/' + relative; }

    // Each row under music and other as "music/A/a.mp3=a opened linked"
    // (the song its id was at the start, "new" for an id not used before,
    // "reused" for another's), in path order, then "gone c [linked]" for
    // each song whose id has no row (linked: its link outlived it).
    QStringList state();
    static QStringList unchanged();

    std::unique_ptr<UtilsClient> lib;

private:
    int settled_ = 0;
};

} // namespace identity
