// The clause texts the application sends, built the way the application
// builds them (extension lists joined as "a", "b", ...).
#pragma once

#include <QString>
#include <QStringList>

namespace clauses {

inline QStringList audio() {
    return QStringLiteral("aac ac3 aif aifc aiff au cda dts fla flac it m1a m2a m3u m4a mid midi mka mod "
                          "mp2 mp3 mpa ogg ra rmi spc rmi snd umx voc wav wma xm").split(u' ');
}
inline QStringList video() {
    return QStringLiteral("3g2 3gp 3gp2 3gpp amr amv asf avi bdmv bik d2v divx drc dsa dsm dss dsv evo f4v "
                          "flc fli flic flv hdmov ifo ivf m1v m2p m2t m2ts m2v m4b m4p m4v mkv mp2v mp4 "
                          "mp4v mpe mpeg mpg mpls mpv2 mpv4 mov mts ogm ogv pss pva qt ram ratdvd rm rmm "
                          "rmvb roq rpm smil smk swf tp tpr ts vob vp6 webm wm wmp wmv").split(u' ');
}
inline QStringList pictures() {
    return QStringLiteral("bmp gif jpeg jpg png psd svg tiff webp").split(u' ');
}
inline QString joinMulti(const QStringList &list) {
    QStringList quoted;
    for (const QString &e : list)
        quoted << u'"' + e + u'"';
    return quoted.join(QStringLiteral(", "));
}
inline QString quoteLiteral(const QString &text) {
    QString t = text;
    return u'\'' + t.replace(u'\'', QStringLiteral("''")) + u'\'';
}

// Grouped tabs: filter and order texts.
inline QString albumsFilter() { return QStringLiteral(" WHERE Field2 IN (") + joinMulti(audio()) + u')'; }
inline QString albumsOrder() { return QStringLiteral("GROUP BY Field7  ORDER BY Field5 DESC"); }
inline QString showsFilter() {
    return QStringLiteral(" WHERE Field2 IN (") + joinMulti(pictures()) + QStringLiteral(", ") +
           joinMulti(video()) + QStringLiteral(") GROUP BY Field7 ORDER BY Field5 DESC");
}
inline QString filmsFilter() {
    return QStringLiteral(" WHERE Field2 IN (") + joinMulti(video()) + QStringLiteral(")  AND Field4 > \"45:25\"");
}
inline QString byDateOrder() { return QStringLiteral("ORDER BY Field5 DESC"); }
inline QString historyOrder() {
    return QStringLiteral(" WHERE FieldE NOT NULL  GROUP BY Field1 ORDER By CAST(FieldE AS INTEGER) DESC");
}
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
inline QString albumTracks(const QString &name, const QString &album) {
    return QStringLiteral("\"Field8\" LIKE ") + quoteLiteral(u'%' + name + u'%') + QStringLiteral(" AND \"Field7\" LIKE ") +
           quoteLiteral(u'%' + album + u'%') + QStringLiteral(" ORDER BY Field6");
}

} // namespace clauses
