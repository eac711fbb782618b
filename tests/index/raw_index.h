// What the index tests do to an index file behind the library's back: a
// plain SQLite connection to it, files to index, damage to one of its pages,
// and waiting for the library to mend that damage.
#pragma once

#include "folded_search.h"
#include "utils_client.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

// Empty .mp3 files (indexed by their names): `count` of them, with names
// long enough that the media table spans many pages.
inline QStringList makeFiles(const QString &folder, int count) {
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path =
            folder + u"/%1 a song with a name long enough to fill pages of the index.mp3"_s.arg(i, 4, 10, QChar(u'0'));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        paths << path;
    }
    return paths;
}

// A plain SQLite connection to an index file, for the test's own reading
// and writing behind the library's back.
struct Raw {
    sqlite3 *db = nullptr;
    explicit Raw(const QString &path) {
        sqlite3_open(path.toUtf8().constData(), &db);
        // A stand-in for the library's collation, so that the index's
        // schema can be read and changed here.
        sqlite3_create_collation(db, "DURATION", SQLITE_UTF8, nullptr, [](void *, int la, const void *a, int lb, const void *b) {
            const int common = std::memcmp(a, b, size_t(std::min(la, lb)));
            return common ? common : la - lb;
        });
        // The library's own folded LIKE and search tokenizer: the triggers
        // that keep the trigram index fold what they write into it.
        vorlane::registerFoldedSearch(db);
    }
    ~Raw() { sqlite3_close(db); }
    Raw(const Raw &) = delete;
    Raw &operator=(const Raw &) = delete;
    // The first column of the first row; null when there is none or it is NULL.
    QVariant one(const char *sql) {
        sqlite3_stmt *st = nullptr;
        QVariant out;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW &&
            sqlite3_column_type(st, 0) != SQLITE_NULL)
            out = sqlite3_column_type(st, 0) == SQLITE_INTEGER
                      ? QVariant(qint64(sqlite3_column_int64(st, 0)))
                      : QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))));
        sqlite3_finalize(st);
        return out;
    }
    bool exec(const char *sql) {
        char *error = nullptr;
        const bool ok = sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK;
        if (!ok)
            qWarning("%s", error);
        sqlite3_free(error);
        return ok;
    }
};

// Overwrites the start of the media table's leaf page with the highest ids:
// the row with the lowest id stays readable.
inline bool damageLastPage(const QString &dbPath) {
    qint64 page = 0, pageSize = 0;
    {
        Raw raw(dbPath);
        page = raw.one("SELECT pageno FROM dbstat WHERE name = 'media' AND pagetype = 'leaf'"
                       " ORDER BY path DESC LIMIT 1")
                   .toLongLong();
        pageSize = raw.one("PRAGMA page_size").toLongLong();
        if (raw.one("SELECT count(*) FROM dbstat WHERE name = 'media' AND pagetype = 'leaf'").toLongLong() <= 2)
            return false;
    }
    QFile f(dbPath);
    return f.open(QIODevice::ReadWrite) && f.seek((page - 1) * pageSize) && f.write(QByteArray(64, '\xff')) == 64;
}

// Asks for every row until the answer is not an error, for at most a
// minute: the first calls may meet the damage.
inline Reply allRowsOnceMended(UtilsClient &client, const QString &dataDir) {
    QElapsedTimer clock;
    clock.start();
    Reply rows;
    do
        rows = client.getIndexByQuery(dataDir, u"1"_s);
    while (!rows.ok && clock.elapsed() < 60000);
    return rows;
}
