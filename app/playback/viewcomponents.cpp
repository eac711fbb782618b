#include "viewcomponents.h"

#include <QUrl>

void ViewComponents::setEngine(QQmlEngine *engine)
{
    if (m_engine == engine)
        return;
    m_engine = engine;
    m_components.clear();
}

QQmlComponent *ViewComponents::get(const QString &name)
{
    if (!m_engine)
        return nullptr;
    QPointer<QQmlComponent> &component = m_components[name];
    if (!component) {
        const QUrl url(QStringLiteral("qrc:/qt/qml/Vorlane/qml/%1.qml").arg(name));
        // Owned by the engine: it lives as long as the views made from it.
        component = new QQmlComponent(m_engine, url, QQmlComponent::PreferSynchronous, m_engine);
        if (component->isError())
            qWarning().noquote() << component->errorString();
    }
    return component;
}
