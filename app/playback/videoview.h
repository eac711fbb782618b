// What the controller publishes for the screens to show: a view (a QML
// component with the properties to create it with) and, for the main
// picture, its aspect ratio.
#pragma once

#include <QPointer>
#include <QQmlComponent>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <cmath>

// A view to show. A null component is the empty placeholder.
struct ViewContent {
    Q_GADGET
    QML_VALUE_TYPE(viewContent)
    Q_PROPERTY(QQmlComponent *component READ componentPtr)
    Q_PROPERTY(QVariantMap properties MEMBER properties)
    Q_PROPERTY(bool empty READ isEmpty)
public:
    QPointer<QQmlComponent> component;
    QVariantMap properties;

    QQmlComponent *componentPtr() const { return component; }
    bool isEmpty() const { return !component; }
    friend bool operator==(const ViewContent &a, const ViewContent &b)
    {
        return a.component == b.component && a.properties == b.properties;
    }
};

// The main picture of the player screen and the header preview.
struct VideoView {
    Q_GADGET
    QML_VALUE_TYPE(videoView)
    Q_PROPERTY(ViewContent content MEMBER content)
    Q_PROPERTY(double aspectRatio MEMBER aspectRatio)
    // The ratio to lay the view out with: one that is not a number or not
    // above 0 counts as 1.
    Q_PROPERTY(double shownAspectRatio READ shownAspectRatio)
public:
    ViewContent content;
    double aspectRatio = 1.0;

    double shownAspectRatio() const { return std::isfinite(aspectRatio) && aspectRatio > 0 ? aspectRatio : 1.0; }
    friend bool operator==(const VideoView &a, const VideoView &b)
    {
        // NaN ratios compare equal to each other: republishing one is no change.
        const bool sameRatio = a.aspectRatio == b.aspectRatio || (std::isnan(a.aspectRatio) && std::isnan(b.aspectRatio));
        return a.content == b.content && sameRatio;
    }
};

Q_DECLARE_METATYPE(ViewContent)
Q_DECLARE_METATYPE(VideoView)
