// State and actions of the application shell that the views bind to.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

class Shell : public QObject
{
    Q_OBJECT
    // The path handed over by a second launch; every change is opened.
    Q_PROPERTY(QString OpenFile READ openFile WRITE setOpenFile NOTIFY openFileChanged)
public:
    explicit Shell(QObject *parent) : QObject(parent) {}

    QString openFile() const { return m_openFile; }
    void setOpenFile(const QString &path);

    // The root's shortcut layer: keys that nothing nearer to the focus took.
    // Escape without modifiers (repeats included) mutes everything. Returns
    // whether the key was used.
    Q_INVOKABLE bool rootKey(int key, int modifiers);
    // The keys of every page, whatever has the keyboard there (`focus`, the
    // window's active focus item): Space toggles pause (see togglesPause).
    // Returns whether the key was used.
    Q_INVOKABLE bool pageKey(int key, int modifiers, QQuickItem *focus);

    // Space without Ctrl, Shift, Alt or Meta (the keypad flag does not
    // matter), unless the keyboard is in a field that takes typed text.
    static bool togglesPause(int key, Qt::KeyboardModifiers modifiers, bool focusTakesText);
    // Whether the item takes typed text: a text field or editor that can be
    // edited (the items that ask the input method for text).
    static bool takesText(const QQuickItem *item);

signals:
    void openFileChanged();
    // Asked of the playback controller; the composition root connects it.
    void muteEverythingRequested();
    void pauseToggleRequested();

private:
    QString m_openFile;
};
