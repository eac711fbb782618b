// An item that watches the events of the window it is shown in.
#pragma once

#include <QPointer>
#include <QQuickItem>

// Installed on its window (again whenever the item moves to another one), it
// sees every event the window receives before Qt Quick delivers it, and takes
// none of them: the items and handlers beneath keep theirs. Subclasses say
// what an event means to them. UI thread only.
class WindowEventItem : public QQuickItem
{
    Q_OBJECT
public:
    explicit WindowEventItem(QQuickItem *parent = nullptr);

protected:
    // One event of the window, before it is delivered.
    virtual void windowEvent(QEvent *event) = 0;
    // The item moved to another window (or none).
    virtual void windowReplaced() {}
    // Whether a point of the scene lies in the item while it is shown.
    bool covers(const QPointF &scenePosition) const;
    QQuickWindow *watchedWindow() const { return m_window; }

    bool eventFilter(QObject *watched, QEvent *event) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    QPointer<QQuickWindow> m_window;
};
