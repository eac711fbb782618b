#include "mpvplayer.h"

#include "mpvlibrary.h"

#include <QCoro/QCoroFuture>
#include <QMetaObject>

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <utility>

namespace {

// reply_userdata of the observed properties.
enum Property : quint64 { Pause = 1, EofReached, IdleActive, TimePos, Duration, Volume, PausedForCache, DWidth, DHeight };

// reply_userdata of commands: the kind in the high bits, an open's serial
// in the low ones.
enum Command : quint64 { SetPause = 1, CyclePause, SetVolume, Seek };
constexpr quint64 openTag = quint64(1) << 62;

qint64 toMicroseconds(double seconds)
{
    return std::llround(seconds * 1e6);
}

template<typename T>
void deliver(T &last, T value, void (MpvPlayer::*signal)(T), MpvPlayer *player)
{
    if (last == value)
        return;
    last = value;
    emit(player->*signal)(value);
}

template<typename T>
void deliver(std::optional<T> &last, T value, void (MpvPlayer::*signal)(T), MpvPlayer *player)
{
    if (last == value)
        return;
    last = value;
    emit(player->*signal)(value);
}

} // namespace

MpvPlayer::MpvPlayer(const MpvPlayerSettings &settings, QObject *parent)
    : QObject(parent)
    , m_lib(&MpvLibrary::get())
{
    mpv_handle *raw = m_lib->create();
    if (!raw)
        throw std::runtime_error("mpv_create failed");
    const MpvLibrary *lib = m_lib;
    m_handle = std::shared_ptr<mpv_handle>(raw, [lib](mpv_handle *h) { lib->terminate_destroy(h); });

    m_needsRenderContext = settings.videoOutput == QLatin1String("libmpv");
    const QByteArray vo = settings.videoOutput.toUtf8();
    const QByteArray ao = settings.audioOutput.toUtf8();
    // No scripts, no helpers, no configuration files, no built-in keys or
    // on-screen controls: the application draws its own. Covers are shown
    // by the application too, and subtitles start off. A finished file
    // stays loaded, paused at its end, which the end-of-media advance
    // relies on.
    const std::pair<const char *, const char *> options[] = {
        {"vo", vo.constData()},
        {"audio-fallback-to-null", "yes"},
        {"audio-display", "no"},
        {"terminal", "no"},
        {"config", "no"},
        {"load-scripts", "no"},
        // The built-in scripts each run a Lua interpreter on a thread of
        // its own; none of them is used.
        {"load-stats-overlay", "no"},
        {"load-osd-console", "no"},
        {"load-auto-profiles", "no"},
        {"ytdl", "no"},
        {"osc", "no"},
        {"osd-level", "0"},
        {"input-default-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"sid", "no"},
        {"keep-open", "yes"},
        {"idle", "yes"},
        // The sound server is handed a quarter of a second at a time, not
        // libmpv's 20 to 100 ms: a song then wakes libmpv's threads and the
        // server a few times a second instead of dozens, which halves what a
        // song costs to play. Pause, seek and a new file still act at once
        // (the stream is corked or flushed); a volume change is heard within
        // the quarter second.
        {"pulse-buffer", "250"},
        {"pipewire-buffer", "250"},
        {"alsa-buffer-time", "250000"},
    };
    for (const auto &[name, value] : options) {
        if (const int error = m_lib->set_option_string(raw, name, value); error < 0)
            reportError(name, error);
    }
    if (!ao.isEmpty())
        m_lib->set_option_string(raw, "ao", ao.constData());
    if (const int error = m_lib->initialize(raw); error < 0)
        throw std::runtime_error(std::string("mpv_initialize failed: ") + m_lib->error_string(error));

    m_lib->request_log_messages(raw, "error");
    m_lib->observe_property(raw, Pause, "pause", MPV_FORMAT_FLAG);
    m_lib->observe_property(raw, EofReached, "eof-reached", MPV_FORMAT_FLAG);
    m_lib->observe_property(raw, IdleActive, "idle-active", MPV_FORMAT_FLAG);
    m_lib->observe_property(raw, TimePos, "time-pos", MPV_FORMAT_DOUBLE);
    m_lib->observe_property(raw, Duration, "duration", MPV_FORMAT_DOUBLE);
    m_lib->observe_property(raw, Volume, "volume", MPV_FORMAT_DOUBLE);
    m_lib->observe_property(raw, PausedForCache, "paused-for-cache", MPV_FORMAT_FLAG);
    m_lib->observe_property(raw, DWidth, "dwidth", MPV_FORMAT_INT64);
    m_lib->observe_property(raw, DHeight, "dheight", MPV_FORMAT_INT64);
    m_lib->set_wakeup_callback(raw, &MpvPlayer::wakeup, this);
}

MpvPlayer::~MpvPlayer()
{
    // libmpv calls the wakeup callback under a lock that this takes: once
    // it returns, no callback can reach this object any more.
    m_lib->set_wakeup_callback(m_handle.get(), nullptr, nullptr);
    for (auto &[serial, open] : m_opens) {
        open.done.addResult(OpenOutcome{});
        open.done.finish();
    }
}

void MpvPlayer::wakeup(void *self)
{
    auto *player = static_cast<MpvPlayer *>(self);
    if (!player->m_drainQueued.exchange(true))
        QMetaObject::invokeMethod(player, &MpvPlayer::drainEvents, Qt::QueuedConnection);
}

void MpvPlayer::drainEvents()
{
    if (m_postponed) {
        // Behind whatever was queued before this drain ran.
        m_postponed = false;
        QMetaObject::invokeMethod(this, &MpvPlayer::drainEvents, Qt::QueuedConnection);
        return;
    }
    m_drainQueued = false;
    for (;;) {
        const mpv_event *event = m_lib->wait_event(m_handle.get(), 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event);
    }
}

void MpvPlayer::handleEvent(const mpv_event &event)
{
    switch (event.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE:
        handleProperty(event.reply_userdata, event.data);
        break;
    case MPV_EVENT_COMMAND_REPLY:
        if (event.reply_userdata & openTag) {
            const quint64 serial = event.reply_userdata & ~openTag;
            const auto found = m_opens.find(serial);
            if (found == m_opens.end())
                break;
            const auto *reply = static_cast<const mpv_event_command *>(event.data);
            if (event.error < 0 || reply->result.format != MPV_FORMAT_NODE_MAP) {
                settle(serial, {OpenOutcome::Status::Failed, event.error});
                break;
            }
            const mpv_node_list *map = reply->result.u.list;
            for (int i = 0; i < map->num; ++i) {
                if (qstrcmp(map->keys[i], "playlist_entry_id") == 0 && map->values[i].format == MPV_FORMAT_INT64)
                    found->second.entry = map->values[i].u.int64;
            }
            break;
        }
        [[fallthrough]];
    case MPV_EVENT_SET_PROPERTY_REPLY:
        if (event.error < 0)
            reportError(event.reply_userdata == SetVolume ? "volume" : event.reply_userdata == Seek ? "seek" : "pause",
                        event.error);
        break;
    case MPV_EVENT_START_FILE:
        m_currentEntry = static_cast<const mpv_event_start_file *>(event.data)->playlist_entry_id;
        // Entries before this one were replaced before they started.
        finishOpens(m_currentEntry - 1, {OpenOutcome::Status::Replaced}, true);
        break;
    case MPV_EVENT_FILE_LOADED:
        finishOpens(m_currentEntry, {OpenOutcome::Status::Loaded}, false);
        if (!opening() && m_pendingSeek)
            sendSeek(*std::exchange(m_pendingSeek, std::nullopt));
        break;
    case MPV_EVENT_END_FILE: {
        // Before it loaded: failed (not a media file, damaged, unreadable)
        // or replaced by a newer open.
        const auto *end = static_cast<const mpv_event_end_file *>(event.data);
        finishOpens(end->playlist_entry_id,
                    end->reason == MPV_END_FILE_REASON_ERROR ? OpenOutcome{OpenOutcome::Status::Failed, end->error}
                                                             : OpenOutcome{OpenOutcome::Status::Replaced},
                    false);
        if (!opening())
            m_pendingSeek.reset();
        break;
    }
    case MPV_EVENT_LOG_MESSAGE: {
        const auto *message = static_cast<const mpv_event_log_message *>(event.data);
        std::fprintf(stderr, "mpv: %s: %s", message->prefix, message->text);
        break;
    }
    default:
        break;
    }
}

void MpvPlayer::handleProperty(quint64 id, const void *data)
{
    const auto *property = static_cast<const mpv_event_property *>(data);
    const bool present = property->format != MPV_FORMAT_NONE && property->data;
    const auto flag = [&] { return present && *static_cast<const int *>(property->data) != 0; };
    const auto number = [&] { return *static_cast<const double *>(property->data); };
    const auto integer = [&] { return present ? int(*static_cast<const int64_t *>(property->data)) : 0; };
    switch (id) {
    case Pause: m_pause = flag(); updatePlaying(); break;
    case EofReached:
        m_eof = flag();
        // A finished file stays loaded at its end, but libmpv may tell the
        // end before the last position: the position is the length first,
        // so that whoever sees playing stop sees where it stopped.
        if (m_eof && m_duration)
            deliver(m_position, *m_duration, &MpvPlayer::positionChanged, this);
        updatePlaying();
        break;
    case IdleActive: m_idle = flag(); updatePlaying(); break;
    case PausedForCache: deliver(m_buffering, flag(), &MpvPlayer::bufferingChanged, this); break;
    case TimePos:
        if (present)
            deliver(m_position, toMicroseconds(number()), &MpvPlayer::positionChanged, this);
        break;
    case Duration:
        if (present)
            deliver(m_duration, toMicroseconds(number()), &MpvPlayer::durationChanged, this);
        break;
    case Volume:
        if (present)
            deliver(m_volume, number(), &MpvPlayer::volumeChanged, this);
        break;
    case DWidth: deliver(m_videoWidth, integer(), &MpvPlayer::videoWidthChanged, this); break;
    case DHeight: deliver(m_videoHeight, integer(), &MpvPlayer::videoHeightChanged, this); break;
    default: break;
    }
}

void MpvPlayer::updatePlaying()
{
    deliver(m_playing, !m_pause && !m_eof && !m_idle, &MpvPlayer::playingChanged, this);
}

QCoro::Task<MpvPlayer::OpenOutcome> MpvPlayer::open(QString path, bool play, bool audioOnly, qint64 startMs)
{
    const quint64 serial = m_nextSerial++;
    PendingOpen &pending = m_opens[serial];
    pending.done.start();
    QFuture<OpenOutcome> outcome = pending.done.future();
    if (m_needsRenderContext && !m_renderReady && !audioOnly) {
        m_waitingForRender.push_back({serial, path, play, startMs});
    } else {
        // Opens still waiting would replace this newer one later.
        for (const QueuedOpen &waiting : std::exchange(m_waitingForRender, {}))
            settle(waiting.serial, {OpenOutcome::Status::Replaced});
        sendLoadfile(serial, path, play, startMs);
    }
    co_await outcome;
    co_return outcome.result();
}

void MpvPlayer::renderContextReady()
{
    if (m_renderReady)
        return;
    m_renderReady = true;
    // Only the newest waiting open matters: each would replace the one before.
    std::vector<QueuedOpen> waiting;
    waiting.swap(m_waitingForRender);
    for (size_t i = 0; i < waiting.size(); ++i) {
        if (i + 1 < waiting.size()) {
            settle(waiting[i].serial, {OpenOutcome::Status::Replaced});
        } else {
            sendLoadfile(waiting[i].serial, waiting[i].path, waiting[i].play, waiting[i].startMs);
        }
    }
}

void MpvPlayer::sendLoadfile(quint64 serial, const QString &path, bool play, qint64 startMs)
{
    m_pendingSeek.reset();
    setPaused(!play);
    const QByteArray file = path.toUtf8();
    // The per-file options (libmpv's third argument) are written here from
    // a number alone: nothing of the path reaches them.
    const QByteArray options = startMs > 0 ? "start=" + QByteArray::number(double(startMs) / 1000.0, 'f', 3) : QByteArray();
    const char *args[] = {"loadfile", file.constData(), "replace", startMs > 0 ? options.constData() : nullptr, nullptr};
    if (const int error = m_lib->command_async(m_handle.get(), openTag | serial, args); error < 0) {
        reportError("loadfile", error);
        settle(serial, {OpenOutcome::Status::Failed, error});
    }
}

void MpvPlayer::settle(quint64 serial, OpenOutcome outcome)
{
    const auto found = m_opens.find(serial);
    if (found == m_opens.end())
        return;
    found->second.done.addResult(outcome);
    found->second.done.finish();
    m_opens.erase(found);
}

void MpvPlayer::finishOpens(qint64 entry, OpenOutcome outcome, bool olderToo)
{
    for (auto it = m_opens.begin(); it != m_opens.end();) {
        const qint64 e = it->second.entry;
        if (e >= 0 && (e == entry || (olderToo && e < entry))) {
            it->second.done.addResult(outcome);
            it->second.done.finish();
            it = m_opens.erase(it);
        } else {
            ++it;
        }
    }
}

void MpvPlayer::setPaused(bool paused)
{
    int flag = paused ? 1 : 0;
    m_lib->set_property_async(m_handle.get(), SetPause, "pause", MPV_FORMAT_FLAG, &flag);
}

void MpvPlayer::togglePause()
{
    // At its end libmpv would only flip the pause flag and stay there.
    if (ended()) {
        restart();
        return;
    }
    const char *args[] = {"cycle", "pause", nullptr};
    m_lib->command_async(m_handle.get(), CyclePause, args);
}

void MpvPlayer::restart()
{
    seekTo(0);
    setPaused(false);
}

void MpvPlayer::setVolume(double volume)
{
    m_lib->set_property_async(m_handle.get(), SetVolume, "volume", MPV_FORMAT_DOUBLE, &volume);
}

void MpvPlayer::seekTo(qint64 microseconds)
{
    // libmpv refuses a seek while a file loads; it is made once the newest
    // file has loaded.
    if (opening()) {
        m_pendingSeek = microseconds;
        return;
    }
    sendSeek(microseconds);
}

bool MpvPlayer::opening() const
{
    return !m_opens.empty() || !m_waitingForRender.empty();
}

void MpvPlayer::sendSeek(qint64 microseconds)
{
    const QByteArray target = QByteArray::number(double(microseconds) / 1e6, 'f', 6);
    const char *args[] = {"seek", target.constData(), "absolute", nullptr};
    m_lib->command_async(m_handle.get(), Seek, args);
}

void MpvPlayer::reportError(const char *what, int code) const
{
    std::fprintf(stderr, "mpv: %s: %s\n", what, m_lib->error_string(code));
}
