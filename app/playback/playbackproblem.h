// Why a file opened cannot play, and the line the window says it in (the
// header, in place of the artist and title, and the player page). The one
// place for that rule: the controller asks it before it opens a file and
// again when the player reports that a file failed to load.
#pragma once

#include <QByteArray>
#include <QString>

namespace playbackproblem {

enum class Reason {
    None,
    // The file is not there, but its folder is: moved, renamed or deleted.
    NotFound,
    // Its folder is not there either: a disk not mounted, a folder gone.
    Unreachable,
    // A file of 0 bytes.
    Empty,
    // Text (a list, a page saved under a media file's name).
    NotMedia,
    // The player recognises no media format in it and it is not text: a
    // damaged or cut-off file, or a format the player does not know.
    Unrecognised,
    // The player knows its format but cannot read or decode it.
    Undecodable,
};

// What a look at the file itself shows before it is opened: NotFound,
// Unreachable, Empty, or None when it is to be tried.
Reason beforeOpening(const QString &path);

// What libmpv's error (MPV_ERROR_*, negative) for the file at `path` that
// failed to load means; reads the file's first few kilobytes to tell text
// from a damaged file, which libmpv reports alike.
Reason fromPlayerError(int error, const QString &path);

// Whether `head`, a file's first bytes, is text: valid UTF-8 (cut anywhere
// at its end) without control characters other than tab, line and page
// breaks.
bool looksLikeText(const QByteArray &head);

// The line the window shows: the file's name and why it cannot play; empty
// for None.
QString describe(Reason reason, const QString &path);

} // namespace playbackproblem
