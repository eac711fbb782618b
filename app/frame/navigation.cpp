/*
 * Turns page changes into calls of the attached StackView's JavaScript methods. The operations
 * that add or replace a page look up the transition with operation() and hand it to call(), which
 * runs the method through the view's engine. The depth is not stored here: it is read from the
 * view, whose change signal is forwarded.
 */
#include "navigation.h"

#include <QJSEngine>
#include <QMetaEnum>
#include <QQmlEngine>

#include <cstdio>

void Navigation::attach(QQuickItem *stackView)
{
    if (m_stack == stackView)
        return;
    // Without this, the previous view's depth changes would still be announced here.
    if (m_stack)
        disconnect(m_stack, nullptr, this, nullptr);
    m_stack = stackView;
    if (m_stack && m_stack->metaObject()->indexOfSignal("depthChanged()") >= 0)
        connect(m_stack, SIGNAL(depthChanged()), this, SIGNAL(depthChanged()));
    // Another stack may have another depth without emitting anything itself, so readers are told
    // here.
    emit depthChanged();
}

int Navigation::depth() const
{
    return m_stack ? m_stack->property("depth").toInt() : 0;
}

// StackView's operations (push, replace, pop) take variable JavaScript
// arguments, so they are reached through the engine rather than the
// meta-object; the Operation values are read from the view's own enum.
int Navigation::operation(const char *key) const
{
    const QMetaObject *meta = m_stack->metaObject();
    const int index = meta->indexOfEnumerator("Operation");
    bool ok = false;
    const int value = index >= 0 ? meta->enumerator(index).keyToValue(key, &ok) : -1;
    // Gives -1 when the view has no such enum or the enum has no such key.
    return ok ? value : -1;
}

QJSValue Navigation::call(const char *method, const QJSValueList &args)
{
    QJSEngine *engine = m_stack ? qjsEngine(m_stack) : nullptr;
    if (!engine) {
        std::fprintf(stderr, "Navigation: no navigation stack for %s\n", method);
        return {};
    }
    QJSValue view = engine->toScriptValue(static_cast<QObject *>(m_stack.data()));
    // The view is passed as the JavaScript "this", so the method acts on this stack.
    QJSValue result = view.property(QString::fromLatin1(method)).callWithInstance(view, args);
    if (result.isError())
        std::fprintf(stderr, "Navigation: %s failed: %s\n", method, qUtf8Printable(result.toString()));
    return result;
}

void Navigation::gotoPage(const QJSValue &page)
{
    if (m_stack)
        call("push", {page, operation("PushTransition")});
}

void Navigation::changeto(const QJSValue &page)
{
    if (m_stack)
        call("push", {page, operation("Immediate")});
}

void Navigation::switchto(const QJSValue &page, const QVariantMap &properties)
{
    if (!m_stack)
        return;
    if (properties.isEmpty()) {
        call("replace", {page, operation("Immediate")});
        return;
    }
    QJSEngine *engine = qjsEngine(m_stack);
    // The properties follow the page they belong to and come before the operation.
    call("replace", {page, engine->toScriptValue(properties), operation("Immediate")});
}

bool Navigation::goback()
{
    // This covers a missing stack too, since depth() is then 0; at depth 2 the pop goes ahead.
    if (depth() <= 1)
        return false;
    call("pop", {});
    return true;
}
