/*
 * Serves two compiled-in pictures, each as bytes read once on first call or as a URL, with both
 * forms built from the same resource path.
 */
#include "embeddedimages.h"

#include <QFile>

namespace {
const QString brokenglassResource = QStringLiteral(":/vorlane/assets/brokenglass.png");
const QString vorlaneIconResource = QStringLiteral(":/vorlane/assets/vorlaneIcon.png");

QByteArray readResource(const QString &name)
{
    QFile file(name);
    // A failed open ends the process, so callers never get empty bytes for a missing resource.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing compiled-in resource %s", qPrintable(name));
    return file.readAll();
}
}

const QByteArray &brokenglass()
{
    static const QByteArray bytes = readResource(brokenglassResource);
    return bytes;
}

const QByteArray &vorlaneIcon()
{
    static const QByteArray bytes = readResource(vorlaneIconResource);
    return bytes;
}

QUrl EmptyMemoryImage()
{
    // The path already starts with ":/", so "qrc" in front completes the URL.
    static const QUrl source(QStringLiteral("qrc") + brokenglassResource);
    return source;
}

QUrl vorlaneIconSource()
{
    static const QUrl source(QStringLiteral("qrc") + vorlaneIconResource);
    return source;
}
