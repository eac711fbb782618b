// The small records that carry an item through the screens.
#pragma once

#include "bridge/records.h"
#include "filetype.h"

#include <QUrl>
#include <QtQml/qqmlregistration.h>

// A path with the image source chosen for it. Two Showers stand for the same
// file when their path texts are equal.
struct Shower {
    Q_GADGET
    QML_VALUE_TYPE(shower)
    Q_PROPERTY(QString path MEMBER path)
    Q_PROPERTY(QUrl provider MEMBER provider)
public:
    QString path;
    QUrl provider;

    // Classifies the path and takes its image source; touches neither the
    // disk nor the index library.
    static Shower fromPath(const QString &path);

    bool sameFile(const Shower &other) const { return path == other.path; }
    friend bool operator==(const Shower &, const Shower &) = default;
};

// One displayable library item: the index record with the Shower of its path.
struct IDItem {
    Q_GADGET
    QML_VALUE_TYPE(iditem)
    Q_PROPERTY(IXD ixd MEMBER ixd)
    Q_PROPERTY(Shower shower MEMBER shower)
public:
    IXD ixd;
    Shower shower;

    static IDItem fromIXD(const IXD &ixd) { return {ixd, Shower::fromPath(ixd.path)}; }
    friend bool operator==(const IDItem &, const IDItem &) = default;
};

// The blank item: id -1, every text empty, the Shower of the empty path.
const IDItem &blanko();

Q_DECLARE_METATYPE(Shower)
Q_DECLARE_METATYPE(IDItem)
