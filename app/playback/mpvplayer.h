// The embedded player: one mpv_handle, its options, its property events
// turned into Qt signals, and asynchronous commands.
//
// Threads: every member is called on the thread that created the player
// (the UI thread), and every signal is emitted there. libmpv's wakeup
// callback runs on a libmpv thread and only posts a drain to this thread;
// the drain reads every pending event.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPromise>
#include <QString>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <vector>

struct mpv_handle;
struct mpv_event;
struct MpvLibrary;

struct MpvPlayerSettings {
    // Audio output; empty keeps libmpv's choice (with a silent fallback when
    // there is no sound device).
    QString audioOutput;
    // Video output: "libmpv" draws through a render context (see
    // MpvVideoItem) and opens wait until that context exists; "null" plays
    // without pictures.
    QString videoOutput = QStringLiteral("libmpv");
};

class MpvPlayer : public QObject
{
    Q_OBJECT
public:
    // Loads libmpv when needed, creates and initialises the handle. Throws
    // std::runtime_error when libmpv is missing or refuses the handle.
    explicit MpvPlayer(const MpvPlayerSettings &settings, QObject *parent = nullptr);
    ~MpvPlayer() override;

    const MpvLibrary &library() const { return *m_lib; }
    // Shared so that a render context can keep the handle alive until it
    // is freed on the render thread.
    std::shared_ptr<mpv_handle> handle() const { return m_handle; }
    bool needsRenderContext() const { return m_needsRenderContext; }

    // How an open ended.
    struct OpenOutcome {
        enum class Status { Loaded, Replaced, Failed };
        Status status = Status::Replaced;
        // libmpv's error code (MPV_ERROR_*) when Failed: the reason of the
        // file's end, or the refusal of the command.
        int error = 0;
        bool loaded() const { return status == Status::Loaded; }
        bool failed() const { return status == Status::Failed; }
    };

    // Opens a file, playing or paused. Completes when the file has loaded,
    // has failed to load, or was replaced by a later open before loading.
    // Until renderContextReady(), an open that may show pictures waits
    // (libmpv refuses video without a render context); `audioOnly` opens go
    // ahead, so a song plays even while the window is hidden. A file opened
    // with `startMs` starts that far in.
    QCoro::Task<OpenOutcome> open(QString path, bool play, bool audioOnly = false, qint64 startMs = 0);
    void setPaused(bool paused);
    // Pauses or plays; a file that has ended (it stays loaded, paused at
    // its end) starts again from its beginning.
    void togglePause();
    // Starts the file again from its beginning, playing.
    void restart();
    void setVolume(double volume);
    void seekTo(qint64 microseconds);

    // Lets work queued on this thread before now run before the next
    // events are delivered, even those already waiting: a subscription
    // queued when a file is opened sees every event of that file.
    void postponeEvents() { m_postponed = true; }

    // Called on this thread once a render context is bound to the handle.
    void renderContextReady();

    // Last delivered values.
    bool playing() const { return m_playing; }
    // The file opened last has played to its end (and no newer one loads).
    bool ended() const { return m_eof && !opening(); }
    qint64 position() const { return m_position.value_or(0); }
    qint64 duration() const { return m_duration.value_or(0); }
    double volume() const { return m_volume.value_or(0); }
    bool buffering() const { return m_buffering; }
    int videoWidth() const { return m_videoWidth; }
    int videoHeight() const { return m_videoHeight; }

signals:
    // Each is emitted only when its value changes. Times in microseconds;
    // a video size of 0 means that there is none.
    void playingChanged(bool playing);
    void positionChanged(qint64 position);
    void durationChanged(qint64 duration);
    void volumeChanged(double volume);
    void bufferingChanged(bool buffering);
    void videoWidthChanged(int width);
    void videoHeightChanged(int height);

private:
    struct PendingOpen {
        QPromise<OpenOutcome> done;
        qint64 entry = -1; // playlist entry id, known once the command replied
    };

    static void wakeup(void *self);
    void drainEvents();
    void handleEvent(const mpv_event &event);
    void handleProperty(quint64 id, const void *property);
    void sendLoadfile(quint64 serial, const QString &path, bool play, qint64 startMs);
    // Completes the opens of playlist entry `entry` (and, with olderToo,
    // of every earlier one) with `outcome`.
    void finishOpens(qint64 entry, OpenOutcome outcome, bool olderToo);
    // Completes the open numbered `serial` with `outcome` and forgets it.
    void settle(quint64 serial, OpenOutcome outcome);
    void updatePlaying();
    // True from an open until the newest file opened has loaded or failed.
    bool opening() const;
    void sendSeek(qint64 microseconds);
    void reportError(const char *what, int code) const;

    const MpvLibrary *m_lib = nullptr;
    std::shared_ptr<mpv_handle> m_handle;
    bool m_needsRenderContext = false;
    bool m_renderReady = false;
    std::atomic_bool m_drainQueued{false};
    bool m_postponed = false;

    quint64 m_nextSerial = 1;
    std::map<quint64, PendingOpen> m_opens;
    struct QueuedOpen { quint64 serial; QString path; bool play; qint64 startMs; };
    std::vector<QueuedOpen> m_waitingForRender;
    qint64 m_currentEntry = -1;
    // A seek asked for while a file was loading.
    std::optional<qint64> m_pendingSeek;

    bool m_pause = false, m_eof = false, m_idle = true;
    bool m_playing = false, m_buffering = false;
    std::optional<qint64> m_position, m_duration;
    std::optional<double> m_volume;
    int m_videoWidth = 0, m_videoHeight = 0;
};
