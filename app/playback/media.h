// The playback controller: the one place that opens files.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

class Media : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    static Media *create(QQmlEngine *, QJSEngine *);

    void setMainWindow(QWindow *window) { m_mainWindow = window; }

    // Empties the playlist and opens one file.
    Q_INVOKABLE void loadMedia(const QString &path);
    // Stops playback, then minimises the main window.
    Q_INVOKABLE void MuteEverything();

private:
    QPointer<QWindow> m_mainWindow;
};
