// The title bar's move area.
#pragma once

#include "windoweventitem.h"

#include <QPointF>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Dragging in its area moves the window and a double click maximises or
// restores it, but only where nothing else takes the press: a control that
// the page places under the title bar (a back button, the header's preview)
// keeps its clicks, and so does an item whose handler only watches the
// press (a passive grab, as a TapHandler takes). It watches its window's events without taking any (so it
// draws nothing and grabs nothing); whether the press was taken is read from
// the pointer's grab after Qt Quick has delivered it. UI thread only.
class WindowMoveArea : public WindowEventItem
{
    Q_OBJECT
    QML_ELEMENT
public:
    explicit WindowMoveArea(QQuickItem *parent = nullptr);

protected:
    void windowEvent(QEvent *event) override;
    void windowReplaced() override { m_pressedAt.reset(); }

private:
    bool takes(const QPointF &scenePosition) const { return isEnabled() && covers(scenePosition); }

    // Where the left button went down in the area; unset otherwise.
    std::optional<QPointF> m_pressedAt;
};
