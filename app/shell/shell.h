// State and actions of the application shell that the views bind to.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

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

signals:
    void openFileChanged();
    // Asked of the playback controller; the composition root connects it.
    void muteEverythingRequested();

private:
    QString m_openFile;
};
