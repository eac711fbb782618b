// Short media files made with ffmpeg at test time.
#pragma once

#include <QColor>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

namespace fixtures {

// Whether a grabbed pixel is close to the colour wanted (video and scaled
// pictures are never exact).
inline bool near(QColor seen, QColor wanted)
{
    return qAbs(seen.red() - wanted.red()) < 60 && qAbs(seen.green() - wanted.green()) < 60
        && qAbs(seen.blue() - wanted.blue()) < 60;
}

// Runs ffmpeg quietly; true when it made the file.
inline bool ffmpeg(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A sine tone of `seconds` as MP3.
inline QString tone(const QTemporaryDir &dir, const QString &name, double seconds)
{
    const QString path = dir.filePath(name);
    if (!ffmpeg({"-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), path}))
        return {};
    return path;
}

// A picture of one colour.
inline QString picture(const QTemporaryDir &dir, const QString &name, const QString &colour = "red")
{
    const QString path = dir.filePath(name);
    if (!ffmpeg({"-f", "lavfi", "-i", QStringLiteral("color=c=%1:s=64x48").arg(colour), "-frames:v", "1", path}))
        return {};
    return path;
}

// A sine tone of `seconds` as MP3 with a front cover of one colour in its
// tags (ID3v2 APIC).
inline QString toneWithCover(const QTemporaryDir &dir, const QString &name, double seconds, const QString &colour)
{
    const QString cover = picture(dir, name + QStringLiteral(".cover.png"), colour);
    const QString path = dir.filePath(name);
    if (cover.isEmpty()
        || !ffmpeg({"-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), "-i", cover,
                    "-map", "0:a", "-map", "1:v", "-c:a", "libmp3lame", "-c:v", "png", "-id3v2_version", "3",
                    "-disposition:v", "attached_pic", "-metadata:s:v", "comment=Cover (front)", path}))
        return {};
    return path;
}

// A silent video whose top half is red and bottom half blue, `width` x
// `height`, lasting `seconds`, at `rate` frames per second.
inline QString video(const QTemporaryDir &dir, const QString &name, int width, int height, double seconds,
                     int rate = 25)
{
    const QString path = dir.filePath(name);
    const QString filter = QStringLiteral("color=c=blue:s=%1x%2:r=%5:d=%3,drawbox=x=0:y=0:w=%1:h=%4:c=red:t=fill")
                               .arg(width).arg(height).arg(seconds).arg(height / 2).arg(rate);
    if (!ffmpeg({"-f", "lavfi", "-i", filter, "-pix_fmt", "yuv420p", "-c:v", "libx264", "-preset", "ultrafast", path}))
        return {};
    return path;
}

} // namespace fixtures
