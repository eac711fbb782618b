// The clause texts the application sends, built the way the application
// builds them (extension lists joined as "a", "b", ...).
#pragma once

#include "media_extensions.h"

#include <QString>
#include <QStringList>

namespace clauses {

// Each view is copied by its length, because a string_view need not end in a zero. The order of
// the array is kept, so the clause text comes out the same on every call.
template <std::size_t N>
inline QStringList listOf(const std::array<std::string_view, N> &extensions) {
    QStringList list;
    for (std::string_view e : extensions)
        list << QString::fromLatin1(e.data(), qsizetype(e.size()));
    return list;
}
inline QStringList audio() { return listOf(vorlane::extensions::audio); }
inline QStringList video() { return listOf(vorlane::extensions::video); }
inline QStringList pictures() { return listOf(vorlane::extensions::pictures); }
// Puts double quotes round each entry and doubles none inside it, so an entry must not hold one
// itself. An empty list gives an empty text, which leaves the filters below with an empty IN ().
inline QString joinMulti(const QStringList &list) {
    QStringList quoted;
    for (const QString &e : list)
        quoted << u'"' + e + u'"';
    return quoted.join(QStringLiteral(", "));
}
// Works on a copy and doubles each single quote, so the text cannot end the literal early: it's
// becomes 'it''s'. Percent signs and underscores pass unchanged and stay wildcards in the LIKE
// patterns below.
inline QString quoteLiteral(const QString &text) {
    QString t = text;
    return u'\'' + t.replace(u'\'', QStringLiteral("''")) + u'\'';
}

// Grouped tabs: filter and order texts.
inline QString albumsFilter() { return QStringLiteral(" WHERE Field2 IN (") + joinMulti(audio()) + u')'; }
inline QString albumsOrder() { return QStringLiteral("GROUP BY Field7  ORDER BY Field5 DESC"); }
// Carries its grouping and order in the same text, unlike albumsFilter(), whose GROUP BY comes
// from albumsOrder().
inline QString showsFilter() {
    return QStringLiteral(" WHERE Field2 IN (") + joinMulti(pictures()) + QStringLiteral(", ") +
           joinMulti(video()) + QStringLiteral(") GROUP BY Field7 ORDER BY Field5 DESC");
}
inline QString filmsFilter() {
    return QStringLiteral(" WHERE Field2 IN (") + joinMulti(video()) + QStringLiteral(")  AND Field4 > \"45:25\"");
}
inline QString byDateOrder() { return QStringLiteral("ORDER BY Field5 DESC"); }
// The cast makes the order numeric: compared as texts, 9 would come before 10 in a descending
// list.
inline QString historyOrder() {
    return QStringLiteral(" WHERE FieldE NOT NULL  GROUP BY Field1 ORDER By CAST(FieldE AS INTEGER) DESC");
}
// No grouping here, so the rows come one by one. An unknown key gives a null text, with no WHERE
// at all.
inline QString expandFilter(const QString &key) {
    if (key == u"qp")
        return QStringLiteral(" WHERE Field2 IN (") + joinMulti(audio()) + u')';
    if (key == u"ss")
        return QStringLiteral(" WHERE Field2 IN (") + joinMulti(pictures()) + QStringLiteral(", ") +
               joinMulti(video()) + u')';
    if (key == u"qq")
        return QStringLiteral(" WHERE Field2 IN (") + joinMulti(video()) + u')';
    return {};
}

// Search and artist page: WHERE clauses for getindexbyquery.
inline QString search(const QString &text) {
    return QStringLiteral("\"Field1\" LIKE ") + quoteLiteral(u'%' + text + u'%');
}
inline QString albumsOfArtist(const QString &name) {
    return QStringLiteral("\"Field8\" LIKE ") + quoteLiteral(u'%' + name + u'%') + QStringLiteral(" GROUP BY Field7");
}
// Both conditions match by containment, so the album Live also takes rows whose Field7 is Live
// Again.
inline QString albumTracks(const QString &name, const QString &album) {
    return QStringLiteral("\"Field8\" LIKE ") + quoteLiteral(u'%' + name + u'%') + QStringLiteral(" AND \"Field7\" LIKE ") +
           quoteLiteral(u'%' + album + u'%') + QStringLiteral(" ORDER BY Field6");
}

} // namespace clauses
