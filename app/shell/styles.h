// The application theme: a dark theme with the colours below.
#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// A plain value type: QML reads the members through the properties, which have no change signal,
// so a different look means handing over another Theme, not editing one in place. Colours are
// written 0xAARRGGBB, alpha first.
struct Theme {
    Q_GADGET
    Q_PROPERTY(QColor primary MEMBER primary CONSTANT)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary CONSTANT)
    Q_PROPERTY(QColor secondary MEMBER secondary CONSTANT)
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    Q_PROPERTY(QColor onSurface MEMBER onSurface CONSTANT)
    Q_PROPERTY(QColor error MEMBER error CONSTANT)
    Q_PROPERTY(QColor iconColor MEMBER iconColor CONSTANT)
    Q_PROPERTY(QColor pageBackground MEMBER pageBackground CONSTANT)
    Q_PROPERTY(QColor highlight MEMBER highlight CONSTANT)
    Q_PROPERTY(QColor sliderActiveTrack MEMBER sliderActiveTrack CONSTANT)
    Q_PROPERTY(QColor sliderThumb MEMBER sliderThumb CONSTANT)
    Q_PROPERTY(qreal sliderThumbRadiusEnabled MEMBER sliderThumbRadiusEnabled CONSTANT)
    Q_PROPERTY(qreal sliderThumbRadiusDisabled MEMBER sliderThumbRadiusDisabled CONSTANT)
    Q_PROPERTY(int changeDuration MEMBER changeDuration CONSTANT)
public:
    // Colour scheme generated from the default (blue) primary swatch with
    // dark brightness.
    QColor primary = QColor::fromRgba(0xFF2196F3);
    QColor onPrimary = QColor::fromRgba(0xFFFFFFFF);
    QColor secondary = QColor::fromRgba(0xFF64FFDA);
    QColor surface = QColor::fromRgba(0xFF424242);
    QColor onSurface = QColor::fromRgba(0xFFFFFFFF);
    QColor error = QColor::fromRgba(0xFFD32F2F);

    QColor iconColor = QColor::fromRgba(0xFFFFFFFF);
    QColor pageBackground = QColor::fromRgba(0xFF000000);
    QColor highlight = QColor::fromRgba(0xFF372901);
    // White at alpha 0xC1, 193 of 255 or about 76 % opaque, so what lies under the track shows
    // through.
    QColor sliderActiveTrack = QColor::fromRgba(0xC1FFFFFF);
    QColor sliderThumb = QColor::fromRgba(0xFFFFFFFF);
    qreal sliderThumbRadiusEnabled = 10;
    qreal sliderThumbRadiusDisabled = 1;
    // Theme changes are animated over this many milliseconds.
    int changeDuration = 200;
};

// Hands the theme to QML: the engine default-constructs the singleton itself, and as darktheme is
// static and returns by value, callers share no state through it.
class Styles : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // A new theme value each call.
    Q_INVOKABLE static Theme darktheme() { return Theme{}; }
};

// Lets a Theme travel in a QVariant; the macro needs the complete type, so it stands after the
// struct and outside any namespace.
Q_DECLARE_METATYPE(Theme)
