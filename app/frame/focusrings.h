// Whether the keyboard focus rings show. As on most desktops, a ring marks
// where the keys go once the keyboard is used, not after a click: a press
// of the pointer hides the rings until the next key. UI thread only.
#pragma once

#include <QEvent>
#include <QObject>

class FocusRings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
public:
    // Watches the application's input events from its construction on
    // (none before the application object exists).
    explicit FocusRings(QObject *parent);

    bool shown() const { return m_shown; }

    // What an input event does to the rings.
    enum class After { Keep, Show, Hide };
    Q_ENUM(After)
    // A key press shows them, unless the key is a modifier alone (Shift,
    // Ctrl, Alt, Meta, Super, AltGr, Caps Lock, Num Lock); a press of a mouse
    // button, a touch or a pen hides them; anything else keeps them.
    static After after(QEvent::Type type, int key);

signals:
    void shownChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_shown = false;
};
