// What the player's main picture shows: nothing, a picture (fitted, while an
// item is about to open), an opened picture the user can pan and zoom, or the
// video. The screens choose their view by it; the one video surface itself is
// published beside it (Media.videoSurface).
#pragma once

#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <cmath>

struct NowShowing {
    Q_GADGET
    QML_VALUE_TYPE(nowShowing)
    Q_PROPERTY(bool empty READ isEmpty)
    Q_PROPERTY(bool picture READ isPicture)
    Q_PROPERTY(bool zoomable READ isZoomable)
    Q_PROPERTY(bool video READ isVideo)
    // The picture's source (index pictures or files); empty for the video.
    Q_PROPERTY(QUrl source MEMBER source)
    // With the video of a sound file: its cover (the index's picture of the
    // file, as its card shows it), shown in place of the video, which has
    // no picture. Empty otherwise.
    Q_PROPERTY(QUrl cover MEMBER cover)
    Q_PROPERTY(bool hasCover READ hasCover)
    Q_PROPERTY(double aspectRatio MEMBER aspectRatio)
    // The ratio to lay the view out with: one that is not a number or not
    // above 0 counts as 1.
    Q_PROPERTY(double shownAspectRatio READ shownAspectRatio)
public:
    enum class Kind { None, Picture, ZoomablePicture, Video };

    Kind kind = Kind::None;
    QUrl source;
    double aspectRatio = 1.0;
    QUrl cover;

    bool isEmpty() const { return kind == Kind::None; }
    bool isPicture() const { return kind == Kind::Picture; }
    bool isZoomable() const { return kind == Kind::ZoomablePicture; }
    bool isVideo() const { return kind == Kind::Video; }
    bool hasCover() const { return !cover.isEmpty(); }
    double shownAspectRatio() const { return std::isfinite(aspectRatio) && aspectRatio > 0 ? aspectRatio : 1.0; }

    friend bool operator==(const NowShowing &a, const NowShowing &b)
    {
        // NaN ratios compare equal to each other: republishing one is no change.
        const bool sameRatio = a.aspectRatio == b.aspectRatio || (std::isnan(a.aspectRatio) && std::isnan(b.aspectRatio));
        return a.kind == b.kind && a.source == b.source && sameRatio && a.cover == b.cover;
    }
};

Q_DECLARE_METATYPE(NowShowing)
