/*
 * Walks the font folder in the Qt resources and counts the files addApplicationFont accepts; it
 * returns -1 for others.
 */
#include "embeddedfonts.h"

#include <QDirIterator>
#include <QFontDatabase>

int addEmbeddedFonts()
{
    int added = 0;
    QDirIterator fonts(QStringLiteral(":/vorlane/assets/fonts"), {QStringLiteral("*.ttf"), QStringLiteral("*.otf")});
    while (fonts.hasNext()) {
        if (QFontDatabase::addApplicationFont(fonts.next()) >= 0)
            ++added;
    }
    return added;
}
