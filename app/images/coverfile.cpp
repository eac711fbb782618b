#include "coverfile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QImageReader>
#include <QSaveFile>

#include <exception>

namespace {

// The file name's extension for picture bytes, "" when they are no picture.
QString extensionOf(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer).toLower();
    if (format == "jpeg" || format == "jpg")
        return QStringLiteral("jpg");
    if (format == "png" || format == "webp" || format == "gif" || format == "bmp")
        return QString::fromLatin1(format);
    return {};
}

// Removes the covers written before, but for `keep`.
void removeCoversBut(const QString &folder, const QString &keep)
{
    const QDir dir(folder);
    for (const QString &old : dir.entryList({QStringLiteral("cover-*")}, QDir::Files))
        if (old != keep)
            QFile::remove(dir.filePath(old));
}

} // namespace

QCoro::Task<QString> writeCoverFile(IndexPictureSource source, QString path, QString folder)
{
    QByteArray bytes;
    try {
        bytes = co_await source.tagimage(path);
        if (bytes.isEmpty())
            bytes = co_await source.frameimageascache(path);
    } catch (const std::exception &e) {
        qWarning().noquote() << "no cover for" << path << ":" << e.what();
        co_return QString();
    }
    const QString extension = extensionOf(bytes);
    if (extension.isEmpty()) {
        removeCoversBut(folder, {});
        co_return QString();
    }
    if (!QDir().mkpath(folder))
        co_return QString();
    // Named by the file it shows, so an applet that keeps the URL of an
    // earlier item never shows this one's picture under it.
    const QString name = QStringLiteral("cover-%1.%2")
                             .arg(QString::fromLatin1(
                                      QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex().left(16)),
                                  extension);
    const QString target = QDir(folder).filePath(name);
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        co_return QString();
    removeCoversBut(folder, name);
    co_return target;
}
