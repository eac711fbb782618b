#include "indeximagesource.h"

QUrl indexImageSource(const QString &path)
{
    // The whole path travels as one percent-encoded id, so separators and
    // characters such as '#' or '?' survive the URL.
    QUrl url;
    url.setScheme(QStringLiteral("image"));
    url.setHost(indexImageProviderId);
    url.setPath(QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(path)), QUrl::StrictMode);
    return url;
}

QString pathOfIndexImageId(const QString &id)
{
    return QUrl::fromPercentEncoding(id.toUtf8());
}
