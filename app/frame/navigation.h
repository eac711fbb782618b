// The four page changes of the application, made on the one navigation stack.
#pragma once

#include <QJSValue>
#include <QVariantMap>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Drives the root's StackView. Every page change in the application goes
// through one of these operations; views never push or pop the stack
// themselves. A page is anything the StackView takes: a Component (usual), an
// Item or a URL.
//
// | operation  | stack                                   | transition          |
// |------------|-----------------------------------------|---------------------|
// | gotoPage   | push; the pages below stay alive        | the standard push   |
// | changeto   | push                                    | none (immediate)    |
// | switchto   | replace the top page; the old is removed| none (immediate)    |
// | goback     | pop, unless only the first page is left | the page's own pop  |
//
// ("goto" is a C++ keyword, hence gotoPage.) UI thread only.
class Navigation : public QObject
{
    Q_OBJECT
    // Pages on the stack; 0 before a stack is attached.
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)
public:
    explicit Navigation(QObject *parent) : QObject(parent) {}

    // The root view hands over its StackView once it is complete. The stack
    // stays owned by the view; when it goes away the operations do nothing.
    Q_INVOKABLE void attach(QQuickItem *stackView);
    QQuickItem *stackView() const { return m_stack; }

    Q_INVOKABLE void gotoPage(const QJSValue &page);
    Q_INVOKABLE void changeto(const QJSValue &page);
    // `properties` are set on the new page as it is made.
    Q_INVOKABLE void switchto(const QJSValue &page, const QVariantMap &properties = {});
    // Returns whether a page was removed.
    Q_INVOKABLE bool goback();

    int depth() const;

signals:
    void depthChanged();

private:
    int operation(const char *key) const;
    QJSValue call(const char *method, const QJSValueList &args);

    QPointer<QQuickItem> m_stack;
};
