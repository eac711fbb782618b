/*
 * Stateless functions that filter paths, step an index round a list, detect the end of a medium
 * and compose a line of text.
 */
#include "playlistrules.h"

#include "library/filetype.h"

#include <QSet>

namespace playlistrules {

QStringList playable(const QStringList &paths)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString &path : paths) {
        const FileType type = TypeFile::classify(path);
        if (type != FileType::Image && type != FileType::Extra)
            continue;
        if (seen.contains(path))
            continue;
        seen.insert(path);
        kept << path;
    }
    return kept;
}

int next(int index, int length)
{
    ++index;
    return index >= length ? 0 : index;
}

int previous(int index, int length)
{
    --index;
    return length > 0 && index < 0 ? length - 1 : index;
}

bool atEnd(qint64 position, qint64 length)
{
    constexpr qint64 millisecond = 1000, second = 1000000;
    // Position 180100000 and length 180500000 both give second 180, so this is the end; position
    // 179999999 gives 179 and is not.
    return length >= millisecond && position / second == length / second;
}

QString belowtext(const QString &title, const QString &first, const QString &second, const QString &third)
{
    // With first and third both "A", second "B" and another title, first is dropped here and the
    // result is "B - A".
    QString text = first.isEmpty() || first == third ? QString() : first;
    const auto append = [&text](const QString &part) {
        if (!text.isEmpty())
            text += QLatin1String(" - ");
        text += part;
    };
    if (!second.isEmpty() && second != title)
        append(second);
    if (!third.isEmpty())
        append(third);
    return text;
}

} // namespace playlistrules
