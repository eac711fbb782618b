// Image sources whose pictures come from the index library (cover art from
// the tags, or a frame of the video), keyed by the file's path.
#pragma once

#include <QString>
#include <QUrl>

// The provider's id under which QML asks for index pictures.
inline const QString indexImageProviderId = QStringLiteral("index");

QUrl indexImageSource(const QString &path);
// The path an index image source was made for (the inverse of the above).
QString pathOfIndexImageId(const QString &id);
