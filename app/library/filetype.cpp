/*
 * Sorts a path by comparing the end of its text with the picture extensions, then with the audio
 * and video ones, and picks the image source from the resulting class. The lists are built on
 * first use and kept. Audio and video share one list and are told apart by position alone, so its
 * order matters.
 */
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

namespace {
// The position in `extensions` of the first one the path ends with, tested
// as classify does (case-sensitive, no dot required); -1 when none.
qsizetype endingIn(const QString &path, const QStringList &extensions)
{
    // The first match in list order wins, not the longest one.
    for (qsizetype i = 0; i < extensions.size(); ++i) {
        if (path.endsWith(extensions.at(i), Qt::CaseSensitive))
            return i;
    }
    return -1;
}
}

FileType TypeFile::classify(const QString &path)
{
    // Pictures go first, so a path matching both lists is an Image; isSound keeps the same order
    // to agree with this.
    if (endingIn(path, supportedImages()) >= 0)
        return FileType::Image;
    if (endingIn(path, extraExtension()) >= 0)
        return FileType::Extra;
    return FileType::Unknown;
}

bool TypeFile::isSound(const QString &path)
{
    if (endingIn(path, supportedImages()) >= 0)
        return false;
    const qsizetype extra = endingIn(path, extraExtension());
    // Audio fills positions 0 to audioExtensionCount - 1; -1 means nothing matched.
    return extra >= 0 && extra < audioExtensionCount;
}

// Classifies m_path because `path` has been moved from by then; this relies on m_path being
// declared before m_type.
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
