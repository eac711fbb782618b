// Paths that come from outside the application (the command line, a second
// launch, drops, the file dialog) are made into the one text the index and
// the application use for a file: absolute, lexically cleaned ("." and ".."
// resolved, doubled separators joined), in native separators. Symbolic
// links are not followed: the index and the application compare path
// texts, and a link is a file of its own there. Every such path goes
// through here before anything else sees it.
#pragma once

#include <QString>
#include <QUrl>

// `text` is a path (relative ones are taken against `currentDirectory`) or a
// file URL ("file:///a/b%20c.mp3"). The empty text stays empty. Any thread.
QString pathFromOutside(const QString &text, const QString &currentDirectory);
// The same against the process's current directory.
QString pathFromOutside(const QString &text);
// A file URL's path, made as above; the empty text for other URLs.
QString pathFromOutside(const QUrl &url);
