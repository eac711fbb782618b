// The one player of the application: the libmpv player and its video
// surface. Created when the first media file is opened and kept for the
// life of the program.
#pragma once

#include "mpvplayer.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>

class QQuickWindow;

class MPVController : public QObject
{
    Q_OBJECT
public:
    // Draws video into `window`: through OpenGL (MpvVideoItem) or, when the
    // window draws in software, through libmpv's software renderer
    // (MpvSoftwareVideoItem); without a window it plays without pictures.
    // Throws std::runtime_error when libmpv cannot be used.
    MPVController(MpvPlayerSettings settings, QQuickWindow *window, QObject *parent = nullptr);
    ~MPVController() override;

    MpvPlayer *mediaPlayer() const { return m_player; }
    // The video surface, in the window; null when the player plays without
    // pictures.
    QQuickItem *videoController() const { return m_video; }
    double aspectRatio() const { return m_aspectRatio; }

    // Opens the file and waits until it has loaded (then takes the aspect
    // ratio from the video size when there is one), failed or was replaced;
    // returns which. The ratio also follows every later change of the video
    // size.
    QCoro::Task<MpvPlayer::OpenOutcome> open(QString path, bool play, qint64 startMs = 0);

private:
    // Follows the video size: the aspect ratio and the surface's size.
    void videoSizeChanged();

    MpvPlayer *m_player = nullptr;
    QPointer<QQuickItem> m_video;
    QPointer<QQuickWindow> m_window;
    double m_aspectRatio = 1.0;
};
