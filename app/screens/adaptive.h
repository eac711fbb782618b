// Layout tests read from the current window: is it desktop-sized, does the
// display fold along a vertical hinge.
#pragma once

#include <QObject>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace adaptive {

// Window widths below this are the extra small (0 to 599) and small (600 to
// 1023) classes; from it on, medium or larger, which is what counts.
inline constexpr double desktopBreakpoint = 1024;

// A hinge narrower than it is tall (width / height below 1) folds the
// display vertically. No hinge: an empty rectangle.
bool isDisplayFoldable(const QRectF &hinge);
bool isDisplayDesktop(double windowWidth, const QRectF &hinge);

}

// For the views. Desktop systems report no hinge, so only the width decides
// there; the hinge is taken as a parameter to keep the rule whole.
class Adaptive : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit Adaptive(QObject *parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE static bool isDisplayFoldable(const QRectF &hinge = {}) { return adaptive::isDisplayFoldable(hinge); }
    Q_INVOKABLE static bool isDisplayDesktop(double windowWidth, const QRectF &hinge = {})
    {
        return adaptive::isDisplayDesktop(windowWidth, hinge);
    }
    // The inset the library home keeps clear of at the top or bottom: none
    // on a desktop-sized window, the system's inset otherwise.
    Q_INVOKABLE static double homeInset(double windowWidth, double systemInset)
    {
        return adaptive::isDisplayDesktop(windowWidth, {}) ? 0 : systemInset;
    }
};
