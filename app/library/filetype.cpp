#include "filetype.h"

#include "embeddedimages.h"
#include "images/indeximagesource.h"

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

const QStringList &supportedImages()
{
    static const QStringList list{
        QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("jpeg"),
        QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("psd"),
        QStringLiteral("svg"), QStringLiteral("tiff"), QStringLiteral("webp"),
    };
    return list;
}

const QStringList &extraExtension()
{
    // The order matters: the library queries take the first 33 entries as
    // audio and the rest as video. "rmi" stands twice on purpose.
    static const QStringList list = QStringLiteral(
        // audio
        "aac ac3 aif aifc aiff au cda dts fla flac it m1a m2a m3u m4a mid midi "
        "mka mod mp2 mp3 mpa ogg ra rmi spc rmi snd umx voc wav wma xm "
        // video
        "3g2 3gp 3gp2 3gpp amr amv asf avi bdmv bik d2v divx drc dsa dsm dss "
        "dsv evo f4v flc fli flic flv hdmov ifo ivf m1v m2p m2t m2ts m2v m4b "
        "m4p m4v mkv mp2v mp4 mp4v mpe mpeg mpg mpls mpv2 mpv4 mov mts ogm ogv "
        "pss pva qt ram ratdvd rm rmm rmvb roq rpm smil smk swf tp tpr ts vob "
        "vp6 webm wm wmp wmv").split(QLatin1Char(' '));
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

TypeFile::TypeFile(QString path)
    : m_path(std::move(path))
    , m_type(classify(m_path))
{
}

QUrl TypeFile::ReadImage() const
{
    switch (m_type) {
    case FileType::Image:
        return QUrl::fromLocalFile(m_path);
    case FileType::Extra:
        return indexImageSource(m_path);
    case FileType::Empty:
    case FileType::Unknown:
        break;
    }
    return EmptyMemoryImage();
}
