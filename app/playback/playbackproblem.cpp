/*
 * Sorts a file that cannot play into a Reason and turns that Reason into a sentence for the
 * window. One check asks the file system before opening; the other starts from libmpv's error code
 * and reads the file's head only when the format was not recognised. The functions keep no state
 * between calls, and a Reason from either check can go to describe().
 */
#include "playbackproblem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <mpv/client.h>

#include <algorithm>

namespace playbackproblem {

Reason beforeOpening(const QString &path)
{
    const QFileInfo file(path);
    // The parent folder decides: with /a/b.mp3 missing, an existing /a gives NotFound and a
    // missing /a gives Unreachable.
    if (!file.exists())
        return file.dir().exists() ? Reason::NotFound : Reason::Unreachable;
    // Only a plain file is known to be empty by its size (a pipe or a
    // device tells 0 too).
    if (file.isFile() && file.size() == 0)
        return Reason::Empty;
    return Reason::None;
}

Reason fromPlayerError(int error, const QString &path)
{
    if (error != MPV_ERROR_UNKNOWN_FORMAT)
        return Reason::Undecodable;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Reason::Unrecognised;
    return looksLikeText(file.read(4096)) ? Reason::NotMedia : Reason::Unrecognised;
}

bool looksLikeText(const QByteArray &head)
{
    if (head.isEmpty())
        return false;
    // Stateful: a character cut at the end of the bytes read is kept
    // back, not taken for an error.
    QStringDecoder utf8(QStringDecoder::Utf8);
    // decode() returns a lazy proxy; the QString type runs the conversion here. With auto,
    // hasError() below would be asked before a byte was decoded.
    const QString text = utf8.decode(head);
    if (utf8.hasError())
        return false;
    const auto control = [](QChar c) {
        return (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r' && c != u'\f') || c.unicode() == 0x7F;
    };
    return std::none_of(text.cbegin(), text.cend(), control);
}

QString describe(Reason reason, const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const auto say = [&name](const char *text) {
        // The name goes in after the lookup, because the lookup key is the text with %1 still in
        // it.
        return QCoreApplication::translate("playbackproblem", text).arg(name);
    };
    switch (reason) {
    case Reason::None:
        return {};
    case Reason::NotFound:
        return say("Cannot open %1: it is not there any more (moved, renamed or deleted).");
    case Reason::Unreachable:
        return say("Cannot open %1: its folder or disk cannot be reached now.");
    case Reason::Empty:
        return say("Cannot open %1: the file is empty (0 bytes).");
    case Reason::NotMedia:
        return say("Cannot open %1: it is not a media file (it holds text).");
    case Reason::Unrecognised:
        return say("Cannot open %1: it is not a media file this player knows, or it is damaged.");
    case Reason::Undecodable:
        return say("Cannot open %1: it cannot be decoded (damaged, or a format this player does not know).");
    }
    return {};
}

} // namespace playbackproblem
