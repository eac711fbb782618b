// Image sources the application decodes itself, keyed by the file's path:
// pictures of media files from the index library (cover art from the tags,
// or a frame of the video), and picture files.
#pragma once

#include <QString>
#include <QUrl>

// The provider's id under which QML asks for index pictures.
inline const QString indexImageProviderId = QStringLiteral("index");
// The provider's id under which QML asks for picture files.
inline const QString pictureImageProviderId = QStringLiteral("picture");

QUrl indexImageSource(const QString &path);
QUrl pictureImageSource(const QString &path);
// The path an image source above was made for (the inverse of both).
QString pathOfImageId(const QString &id);
