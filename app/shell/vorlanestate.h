// The keyboard rules of the main page.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// One per main page (home or sub-page layout). The page hands it the keys
// that reach it while the keyboard focus is inside the page.
class VorlaneState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
public:
    using QObject::QObject;

    // Ctrl+F, without Shift, Alt or Meta, repeats included: showsearch.
    // Returns whether the key was used.
    Q_INVOKABLE bool key(int key, int modifiers);

    static bool isSearchKey(int key, Qt::KeyboardModifiers modifiers);

signals:
    // Open the search dialog over the page.
    void showsearch();
};
