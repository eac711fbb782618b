// The title bar's move area.
#pragma once

#include <QPointF>
#include <QPointer>
#include <optional>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Dragging in its area moves the window and a double click maximises or
// restores it, but only where nothing else takes the press: a control that
// the page places under the title bar (a back button, the header's preview)
// keeps its clicks. It watches its window's events without taking any (so it
// draws nothing and grabs nothing); whether the press was taken is read from
// the pointer's grab after Qt Quick has delivered it. UI thread only.
class WindowMoveArea : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
public:
    explicit WindowMoveArea(QQuickItem *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    bool covers(const QPointF &scenePosition) const;

    QPointer<QQuickWindow> m_window;
    // Where the left button went down in the area; unset otherwise.
    std::optional<QPointF> m_pressedAt;
};
