/*
 * Makes Showers from paths and keeps one shared blank item, built at first use.
 */
#include "mediarecords.h"

Shower Shower::fromPath(const QString &path)
{
    return {path, TypeFile(path).ReadImage()};
}

const IDItem &blanko()
{
    static const IDItem item = [] {
        IXD ixd;
        ixd.id = -1;
        return IDItem{ixd, Shower::fromPath(QString())};
    }();
    return item;
}
