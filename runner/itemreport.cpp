/*
 * Turns the window's item tree into nested JSON. itemReport starts collect at the content item
 * with the whole window as clip and full opacity; collect goes down depth first and passes both by
 * value, so what narrows one branch does not touch its siblings. Entries are built from the bottom
 * up: an item's descendants are gathered before it is settled whether the item is listed itself or
 * hands them to the array above.
 */
#include "itemreport.h"

#include <QJsonArray>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QUrl>

#include <utility>

namespace {

// "ImageCard_QMLTYPE_12", "ImageCard_QML_3" and "ImageCard_QMLTYPE_12_QML_13"
// (a delegate that adds to its type) are the QML type ImageCard.
QString typeName(const QObject *object)
{
    // The outer + takes the whole run of suffixes at the end, so ImageCard_QMLTYPE_12_QML_13 loses
    // both in one match.
    static const QRegularExpression qmlSuffix(QStringLiteral("(_QML(TYPE)?_\\d+)+$"));
    return QString::fromLatin1(object->metaObject()->className()).remove(qmlSuffix);
}

void addProperties(const QQuickItem *item, QJsonObject &entry)
{
    const QMetaObject *meta = item->metaObject();
    if (meta->indexOfProperty("text") >= 0) {
        const QString text = item->property("text").toString();
        if (!text.isEmpty())
            entry.insert(QStringLiteral("text"), text);
    }
    if (meta->indexOfProperty("source") >= 0) {
        const QUrl source = item->property("source").toUrl();
        if (!source.isEmpty())
            entry.insert(QStringLiteral("source"), source.toString(QUrl::FullyEncoded));
    }
    // The class is matched by its name, and status goes out as the enum's number, zero included.
    if (item->inherits("QQuickImageBase"))
        entry.insert(QStringLiteral("status"), item->property("status").toInt());
}

// Appends to `out` the entries for item and what lies under it. `clip` is
// the part of the window left visible by the clipping items above it.
void collect(const QQuickItem *item, QRectF clip, double opacity, QJsonArray &out)
{
    // Opacity multiplies down the tree: 0.5 under 0.5 gives 0.25, and a zero at one item drops its
    // whole branch.
    opacity *= item->opacity();
    if (!item->isVisible() || opacity <= 0)
        return;
    const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    if (item->clip())
        clip = clip.intersected(area);
    // Children are visited before this item's own area is tested, because without clipping they
    // may be drawn outside a parent that has no size or lies off the window.
    QJsonArray children;
    const QList<QQuickItem *> childItems = item->childItems();
    for (const QQuickItem *child : childItems)
        collect(child, clip, opacity, children);

    if (area.isEmpty() || !area.intersects(clip)) {
        for (const auto &child : std::as_const(children))
            out.append(child);
        return;
    }
    // Rounds outward: x 10.4 with width 20.2 ends at 30.6 and is reported as x 10, width 21.
    const QRect at = area.toAlignedRect();
    QJsonObject entry{{QStringLiteral("type"), typeName(item)},
                      {QStringLiteral("x"), at.x()},
                      {QStringLiteral("y"), at.y()},
                      {QStringLiteral("width"), at.width()},
                      {QStringLiteral("height"), at.height()}};
    if (!item->objectName().isEmpty())
        entry.insert(QStringLiteral("objectName"), item->objectName());
    // The one item the keys go to.
    if (item->hasActiveFocus() && item->window() && item->window()->activeFocusItem() == item)
        entry.insert(QStringLiteral("activeFocus"), true);
    addProperties(item, entry);
    if (!children.isEmpty())
        entry.insert(QStringLiteral("children"), children);
    out.append(entry);
}

}

QJsonObject itemReport(QQuickWindow *window)
{
    // Only the size goes into the clip, since scene coordinates start at the window's own corner
    // wherever it stands on the screen.
    const QRect frame = window->geometry();
    QJsonArray items;
    collect(window->contentItem(), QRectF(QPointF(0, 0), frame.size()), 1.0, items);
    return {{QStringLiteral("window"),
             QJsonObject{{QStringLiteral("x"), frame.x()},
                         {QStringLiteral("y"), frame.y()},
                         {QStringLiteral("width"), frame.width()},
                         {QStringLiteral("height"), frame.height()}}},
            {QStringLiteral("items"), items}};
}
