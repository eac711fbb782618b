// The application theme: a dark theme with the colours below.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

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
    QColor sliderActiveTrack = QColor::fromRgba(0xC1FFFFFF);
    QColor sliderThumb = QColor::fromRgba(0xFFFFFFFF);
    qreal sliderThumbRadiusEnabled = 10;
    qreal sliderThumbRadiusDisabled = 1;
    // Theme changes are animated over this many milliseconds.
    int changeDuration = 200;
};

// The colours of one kind of window button, for each pointer state.
struct ButtonColors {
    Q_GADGET
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(QColor backgroundHover MEMBER backgroundHover CONSTANT)
    Q_PROPERTY(QColor backgroundPressed MEMBER backgroundPressed CONSTANT)
    Q_PROPERTY(QColor icon MEMBER icon CONSTANT)
    Q_PROPERTY(QColor iconHover MEMBER iconHover CONSTANT)
    Q_PROPERTY(QColor iconPressed MEMBER iconPressed CONSTANT)
public:
    QColor background;
    QColor backgroundHover;
    QColor backgroundPressed;
    QColor icon;
    QColor iconHover;
    QColor iconPressed;
};

// The placeholder the library views show where they have nothing to show: a
// glyph of the icon font, centred in the space it is given.
struct EmptyIcon {
    Q_GADGET
    Q_PROPERTY(QString family MEMBER family CONSTANT)
    Q_PROPERTY(QString glyph MEMBER glyph CONSTANT)
    Q_PROPERTY(int pixelSize MEMBER pixelSize CONSTANT)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
public:
    QString family = QStringLiteral("Customs");
    QString glyph = QString(QChar(0xE900)); // auto_awesome_mosaic, outlined
    int pixelSize = 60;
    QColor color = QColor::fromRgba(0x36FFFFFF);
};

class Styles : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Minimise and maximise/restore.
    Q_PROPERTY(ButtonColors buttonColors READ buttonColors CONSTANT)
    // Close.
    Q_PROPERTY(ButtonColors closeButtonColors READ closeButtonColors CONSTANT)
    Q_PROPERTY(EmptyIcon emptyIcon READ emptyIcon CONSTANT)
public:
    using QObject::QObject;
    // A new theme value each call.
    Q_INVOKABLE static Theme darktheme() { return Theme{}; }

    static ButtonColors buttonColors()
    {
        return {Qt::transparent, QColor::fromRgba(0x8D474747), QColor::fromRgba(0x8D292929),
                QColor::fromRgba(0xFFDADADA), QColor::fromRgba(0xFFFFFFFF), QColor::fromRgba(0xFFB1B1B1)};
    }
    static ButtonColors closeButtonColors()
    {
        return {Qt::transparent, QColor::fromRgba(0xFFD32F2F), QColor::fromRgba(0xFFB71C1C),
                QColor::fromRgba(0xFFDADADA), QColor::fromRgba(0xFFFFFFFF), QColor::fromRgba(0xFFF0F0F0)};
    }
    static EmptyIcon emptyIcon() { return EmptyIcon{}; }
};

Q_DECLARE_METATYPE(Theme)
Q_DECLARE_METATYPE(ButtonColors)
Q_DECLARE_METATYPE(EmptyIcon)
