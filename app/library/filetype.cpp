#include "filetype.h"

#include "embeddedimages.h"
#include "indeximagesource.h"
#include "media_extensions.h"

QString toString(FileType type)
{
    switch (type) {
    case FileType::Empty: return QStringLiteral("FileType.Empty");
    case FileType::Image: return QStringLiteral("FileType.Image");
    case FileType::Extra: return QStringLiteral("FileType.Extra");
    case FileType::Unknown: return QStringLiteral("FileType.Unknown");
    }
    return {};
}

namespace {
template<std::size_t N>
QStringList listOf(const std::array<std::string_view, N> &extensions)
{
    QStringList list;
    list.reserve(qsizetype(N));
    for (std::string_view extension : extensions)
        list.append(QString::fromLatin1(extension.data(), qsizetype(extension.size())));
    return list;
}
}

const QStringList &supportedImages()
{
    static const QStringList list = listOf(vorlane::extensions::pictures);
    return list;
}

const QStringList &extraExtension()
{
    // Audio first, then video: the library queries take the first
    // audioExtensionCount entries as audio and the rest as video.
    static const QStringList list = listOf(vorlane::extensions::audio) + listOf(vorlane::extensions::video);
    return list;
}

QStringList audioExtensions()
{
    return extraExtension().mid(0, audioExtensionCount);
}

QStringList videoExtensions()
{
    return extraExtension().mid(audioExtensionCount);
}

FileType TypeFile::classify(const QString &path)
{
    const auto endsWithAny = [&path](const QStringList &extensions) {
        for (const QString &extension : extensions) {
            if (path.endsWith(extension, Qt::CaseSensitive))
                return true;
        }
        return false;
    };
    if (endsWithAny(supportedImages()))
        return FileType::Image;
    if (endsWithAny(extraExtension()))
        return FileType::Extra;
    return FileType::Unknown;
}

bool TypeFile::isSound(const QString &path)
{
    if (classify(path) != FileType::Extra)
        return false;
    const QStringList &extensions = extraExtension();
    for (int i = 0; i < extensions.size(); ++i) {
        if (path.endsWith(extensions.at(i), Qt::CaseSensitive))
            return i < audioExtensionCount;
    }
    return false;
}

TypeFile::TypeFile(QString path)
    : m_path(std::move(path))
    , m_type(classify(m_path))
{
}

QUrl TypeFile::ReadImage() const
{
    switch (m_type) {
    case FileType::Image:
        return pictureImageSource(m_path);
    case FileType::Extra:
        return indexImageSource(m_path);
    case FileType::Empty:
    case FileType::Unknown:
        break;
    }
    return EmptyMemoryImage();
}
