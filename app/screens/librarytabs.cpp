/*
 * Holds the selected library tab and the one shown before it, and notes each accepted selection in
 * a table that outlives the object. An object built later in the same process reads that table
 * once QML has completed it, and so opens on the tab left last.
 */
#include "librarytabs.h"

#include <QHash>
#include <QVariantMap>

namespace {
QHash<QString, int> &restoration()
{
    static QHash<QString, int> values;
    return values;
}
}

LibraryTabs::LibraryTabs(QObject *parent)
    : QObject(parent)
{
}

const QList<LibraryTab> &LibraryTabs::all()
{
    static const QList<LibraryTab> tabs{
        {QChar(0xE826), QStringLiteral(" localizations.rallyTitleOverview"), QStringLiteral("Hist")},
        {QChar(0xE801), QStringLiteral(" localizations.rallyTitleOverview"), QStringLiteral("Waves")},
        {QChar(0xE827), QStringLiteral(" localizations.rallyTitleAccounts"), QStringLiteral("Hills")},
        {QChar(0xE800), QStringLiteral(" localizations.rallyTitleBills"), QStringLiteral("Films")},
    };
    return tabs;
}

QVariantList LibraryTabs::tabsForViews() const
{
    QVariantList list;
    for (const LibraryTab &tab : all())
        list.append(QVariantMap{{"glyph", QString(tab.glyph)}, {"label", tab.label}, {"view", tab.view}});
    return list;
}

void LibraryTabs::setCurrentIndex(int index)
{
    // Selecting the current tab again stops here too; otherwise m_previous would become equal to
    // m_index and the tab really left would be lost.
    if (index < 0 || index >= count() || index == m_index)
        return;
    m_previous = m_index;
    m_index = index;
    restoration().insert(QString::fromLatin1(restorationId), index);
    emit currentIndexChanged();
}

void LibraryTabs::restore()
{
    const int index = restoration().value(QString::fromLatin1(restorationId), 0);
    // After a move from 0 to 2, restoring 2 still goes on, as m_previous is 0; a new object with
    // nothing stored has 0 and 0 and emits nothing.
    if (index < 0 || index >= count() || (index == m_index && index == m_previous))
        return;
    m_index = m_previous = index;
    emit currentIndexChanged();
}

void LibraryTabs::clearRestoration()
{
    restoration().clear();
}
