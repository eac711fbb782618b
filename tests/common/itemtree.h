// Finding items of a window by walking its item tree. Pages on the navigation
// stack and views made from components are items of the tree without being
// QObject children of the window, so findChild() does not reach them.
#pragma once

#include <QList>
#include <QQuickItem>
#include <QStringView>

namespace testsupport {

// Every item under root, root first (delegates of views included).
inline QList<QQuickItem *> itemsUnder(QQuickItem *root)
{
    QList<QQuickItem *> all;
    QList<QQuickItem *> pending{root};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeLast();
        all.append(item);
        pending.append(item->childItems());
    }
    return all;
}

enum class Among { Shown, All };

// The first item named `name` under root (root included), depth first in the
// order of the children; with Among::Shown only items that are visible (with
// every item above them). Null when there is none.
inline QQuickItem *findItem(QQuickItem *root, QStringView name, Among among = Among::Shown)
{
    if (!root || (among == Among::Shown && !root->isVisible()))
        return nullptr;
    if (root->objectName() == name)
        return root;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findItem(child, name, among))
            return found;
    }
    return nullptr;
}

}
