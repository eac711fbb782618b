// The QML components the controller publishes as views, made once per
// engine on first use.
#pragma once

#include <QHash>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QString>

class ViewComponents
{
public:
    void setEngine(QQmlEngine *engine);
    // The component of app/qml/<name>.qml, or null without an engine (then
    // nothing is shown, as when no screen exists).
    QQmlComponent *get(const QString &name);

private:
    QPointer<QQmlEngine> m_engine;
    QHash<QString, QPointer<QQmlComponent>> m_components;
};
