// Sorting a path into a file class by its name alone, and the image source
// that each class is drawn with.
#pragma once

#include "media_extensions.h"

#include <QString>
#include <QStringList>
#include <QUrl>

// The class of a file. `Empty` is the value before classification.
enum class FileType { Empty, Image, Extra, Unknown };

// "FileType." followed by the value's name.
QString toString(FileType type);

// Picture extensions, tried first (lower case, no dot).
const QStringList &supportedImages();
// Audio and video extensions: the first 33 are audio, the last 70 video.
const QStringList &extraExtension();
inline constexpr int audioExtensionCount = int(vorlane::extensions::audio.size());
QStringList audioExtensions();
QStringList videoExtensions();

// A path with its class. Creating it touches neither the disk nor the index.
class TypeFile
{
public:
    explicit TypeFile(QString path);

    const QString &path() const { return m_path; }
    FileType type() const { return m_type; }

    // The image source for the file: the file itself, decoded by the
    // application at the size shown, for pictures; the index library's
    // picture for audio and video; broken glass for anything else.
    QUrl ReadImage() const;

    // A plain, case-sensitive test of the end of the path text: no dot is
    // required before the extension and nothing is lower-cased.
    static FileType classify(const QString &path);
    // Whether the path is of the Extra class by an audio extension (the
    // first of the extensions it ends with, as classify tests them): a sound
    // file, which has no picture to play but its cover.
    static bool isSound(const QString &path);

private:
    QString m_path;
    FileType m_type = FileType::Empty;
};
