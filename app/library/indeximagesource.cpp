#include "indeximagesource.h"

namespace {
QUrl providerSource(const QString &provider, const QString &path)
{
    // The whole path travels as one percent-encoded id, so separators and
    // characters such as '#' or '?' survive the URL.
    QUrl url;
    url.setScheme(QStringLiteral("image"));
    url.setHost(provider);
    url.setPath(QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(path)), QUrl::StrictMode);
    return url;
}
}

QUrl indexImageSource(const QString &path)
{
    return providerSource(indexImageProviderId, path);
}

QUrl pictureImageSource(const QString &path)
{
    return providerSource(pictureImageProviderId, path);
}

QString pathOfImageId(const QString &id)
{
    return QUrl::fromPercentEncoding(id.toUtf8());
}
