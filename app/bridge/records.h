// The records the index library replies with. Plain values: no behaviour,
// no identity beyond their fields. The bridge client builds them when it
// decodes a reply; everything above it passes them around.
#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// One indexed media item. A reply carries its 12 values in this field order.
struct IXD {
    Q_GADGET
    QML_VALUE_TYPE(ixd)
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString album MEMBER album)
    Q_PROPERTY(QString artist MEMBER artist)
    Q_PROPERTY(QString sideNote MEMBER sideNote)
    Q_PROPERTY(QString path MEMBER path)
    Q_PROPERTY(QString detail MEMBER detail)
    Q_PROPERTY(QString albumArtist MEMBER albumArtist)
    Q_PROPERTY(QString caption MEMBER caption)
public:
    static constexpr int fieldCount = 12;

    qint64 id = 0;
    QString title;
    QString extra1;
    QString album;
    QString artist;
    QString sideNote;
    QString path;
    QString extra2;
    QVariantList extraList;
    QString detail;
    QString albumArtist;
    QString caption;

    friend bool operator==(const IXD &, const IXD &) = default;
};

// A heading with its items.
struct NamedGroup {
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name)
public:
    static constexpr int fieldCount = 2;

    QString name;
    QList<IXD> items;

    friend bool operator==(const NamedGroup &, const NamedGroup &) = default;
};

// The groups of a grouped query in display order; `names` is only tested
// for emptiness.
struct GroupedList {
    static constexpr int fieldCount = 2;

    QStringList names;
    QList<NamedGroup> groups;

    friend bool operator==(const GroupedList &, const GroupedList &) = default;
};

// Where a video was stopped: its item id, the position and the video's
// length when it was kept, in milliseconds.
struct ResumePlace {
    static constexpr int fieldCount = 3;

    qint64 id = -1;
    qint64 position = 0;
    qint64 length = 0;

    friend bool operator==(const ResumePlace &, const ResumePlace &) = default;
};

// What the index holds, as two labelled counts.
struct astatus {
    Q_GADGET
    Q_PROPERTY(QString label1 MEMBER label1)
    Q_PROPERTY(qint64 count1 MEMBER count1)
    Q_PROPERTY(QString label2 MEMBER label2)
    Q_PROPERTY(qint64 count2 MEMBER count2)
public:
    static constexpr int fieldCount = 4;

    QString label1;
    qint64 count1 = 0;
    QString label2;
    qint64 count2 = 0;

    friend bool operator==(const astatus &, const astatus &) = default;
};

// A stored text file: its content and the path it is saved to.
struct StringFile {
    static constexpr int fieldCount = 2;

    QString content;
    QString path;

    friend bool operator==(const StringFile &, const StringFile &) = default;
};

// Grouping mode of the grouped query; the codes are shared with the index
// library (UTILS_BY_* in utils.h).
enum class By : qint32 { None = 0, Date = 1, Group = 2 };

// Their members are all relocatable, so lists move them with memmove.
Q_DECLARE_TYPEINFO(IXD, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(NamedGroup, Q_RELOCATABLE_TYPE);

Q_DECLARE_METATYPE(IXD)
Q_DECLARE_METATYPE(NamedGroup)
Q_DECLARE_METATYPE(astatus)
