// State and actions of the application shell that the views bind to.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

class Shell : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The path handed over by a second launch; every change is opened.
    Q_PROPERTY(QString OpenFile READ openFile WRITE setOpenFile NOTIFY openFileChanged)
public:
    // Not default-constructible on purpose: Qt 6.4 builds a singleton with
    // its default constructor when it has one, ignoring create(), and the
    // views would then talk to a second object nobody listens to.
    explicit Shell(QObject *parent) : QObject(parent) {}
    static Shell *create(QQmlEngine *, QJSEngine *);

    QString openFile() const { return m_openFile; }
    void setOpenFile(const QString &path);

    // The root's shortcut layer: keys that nothing nearer to the focus took.
    // Escape without modifiers (repeats included) mutes everything. Returns
    // whether the key was used.
    Q_INVOKABLE bool rootKey(int key, int modifiers);

signals:
    void openFileChanged();
    // Asked of the playback controller; the composition root connects it.
    void muteEverythingRequested();

private:
    QString m_openFile;
};
