// Small rules of the picture views: the file URI a thumbnail offers when it
// is dragged out, the broken-glass replacement, the fit of a full picture.
#pragma once

#include <QObject>
#include <QSize>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class Thumbnails : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Shown where a picture fails to load.
    Q_PROPERTY(QUrl brokenGlass READ brokenGlass CONSTANT)
    // The product logo.
    Q_PROPERTY(QUrl vorlaneIcon READ vorlaneIcon CONSTANT)
public:
    explicit Thumbnails(QObject *parent = nullptr) : QObject(parent) {}

    static QUrl brokenGlass();
    static QUrl vorlaneIcon();
    // The file URI of a path, as the drag formats want it.
    Q_INVOKABLE static QString fileUri(const QString &path);
    // The scale that shows a picture whole in the view, never enlarged.
    Q_INVOKABLE static double fitScale(double viewWidth, double viewHeight, double pictureWidth, double pictureHeight);
    // The zoom of a full picture (relative to its fitted size), kept
    // between 1 and maxZoom.
    Q_INVOKABLE static double clampZoom(double zoom);

    // The box a picture shown whole is decoded into (a picture view's
    // sourceSize): the screen's pixels; no picture is decoded larger than
    // it is.
    Q_INVOKABLE static QSize screenDecodeSize(double screenWidth, double screenHeight, double pixelRatio);
    // The box the zoomable view decodes its picture into: the screen's
    // pixels times the zoom it offers, at most zoomDecodeSide a side, so
    // a 200-megapixel photo costs tens of megabytes, not gigabytes.
    Q_INVOKABLE static QSize zoomDecodeSize(double screenWidth, double screenHeight, double pixelRatio);

    static constexpr double maxZoom = 8.0;
    static constexpr int zoomDecodeSide = 4096;
};

// Scroll position holder of a strip, kept by its owner across strips.
class ScrollController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double offset READ offset WRITE setOffset NOTIFY offsetChanged)
    Q_PROPERTY(bool hasOffset READ hasOffset NOTIFY offsetChanged)
public:
    explicit ScrollController(QObject *parent = nullptr) : QObject(parent) {}

    double offset() const { return m_offset; }
    bool hasOffset() const { return m_hasOffset; }
    void setOffset(double offset)
    {
        if (m_hasOffset && m_offset == offset)
            return;
        m_offset = offset;
        m_hasOffset = true;
        emit offsetChanged();
    }

signals:
    void offsetChanged();

private:
    double m_offset = 0;
    bool m_hasOffset = false;
};
