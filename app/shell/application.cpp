/*
 * Builds the program's long-lived objects, ties them together with signals and callbacks, and runs
 * the start. The constructor makes the independent parts first, then those that are given pointers
 * to them. startUp() collects the start-up steps as functions, hands them to runMain() and gets
 * the main window back; the work that can wait is hung on that window's first frame. Many
 * callbacks hold raw pointers to other members, so the order of the members in the class, which
 * decides the order of destruction, matters.
 */
#include "application.h"

#include "mpris.h"

#include "drop.h"
#include "embeddedfonts.h"
#include "frame/navigation.h"
#include "frame/overlays.h"
#include "frame/windowframe.h"
#include "images/imagerangestate.h"
#include "images/indeximageprovider.h"
#include "images/picturefileprovider.h"
#include "library/indeximagesource.h"
#include "playback/media.h"
#include "playback/player.h"
#include "library/folders.h"
#include "library/folderstrip.h"
#include "library/librarychanges.h"
#include "library/libraryindex.h"
#include "library/outsidepaths.h"
#include "library/queries.h"
#include "lyrics/lyricfiles.h"
#include "lyrics/lyricplayer.h"
#include "playback/playersession.h"
#include "qmlsingletons.h"
#include "screens/cardselection.h"
#include "screens/library.h"
#include "shell.h"
#include "handoffreceiver.h"
#include "library/background.h"
#include "single.h"
#include "startmarks.h"
#include "starttimeline.h"
#include "startup.h"

#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

#include <cstdio>

namespace {
// The record of a file being opened; the index marks it opened, so the
// history has a new first entry.
QCoro::Task<IDItem> openedRecord(LibraryIndex &index, LibraryChanges *changes, QString path)
{
    // The path is moved from the coroutine's own copy, but the index and the changes object are
    // only referred to, so both must outlive the wait. If the request throws, noteOpened() is not
    // reached.
    IDItem item = co_await RequestMetadata(index, std::move(path));
    changes->noteOpened();
    co_return item;
}
}

Application::Application()
    : m_shell(std::make_unique<Shell>(nullptr))
    , m_media(std::make_unique<Media>(nullptr))
    , m_navigation(std::make_unique<Navigation>(nullptr))
    , m_overlays(std::make_unique<Overlays>(nullptr))
    , m_windowFrame(std::make_unique<WindowFrame>(nullptr))
    , m_focusRings(std::make_unique<FocusRings>(nullptr))
    , m_libraryChanges(std::make_unique<LibraryChanges>(nullptr))
    , m_libraryIndex(std::make_unique<LibraryIndex>())
    , m_cardSelection(std::make_unique<CardSelection>())
    , m_fileRange(std::make_unique<FileRange>())
    , m_drops(std::make_unique<Drops>())
{
    // The strip's new files are indexed in the background.
    m_folderStrip = std::make_unique<FolderStrip>([index = m_libraryIndex.get()](QStringList paths, QString folder) {
        // The raw pointer held by the strip's function relies on the member order: m_folderStrip
        // is declared after m_libraryIndex and is therefore destroyed before it.
        indexingtask(*index, std::move(paths), std::move(folder));
    });
    m_player = std::make_unique<Player>(m_media.get(), m_navigation.get(), nullptr);
    m_library = std::make_unique<Library>(m_libraryIndex.get(), m_libraryChanges.get(), m_navigation.get());
    // The status line's artist link opens the library's artist page.
    QObject::connect(m_player.get(), &Player::artistRequested, m_library.get(), &Library::openArtist);
    // The now-playing item's record comes from the index, which marks it
    // opened: the history has a new first entry.
    m_media->RequestMetadata = [index = m_libraryIndex.get(), changes = m_libraryChanges.get()](QString path) {
        return openedRecord(*index, changes, std::move(path));
    };
    QObject::connect(m_shell.get(), &Shell::muteEverythingRequested, m_media.get(), &Media::MuteEverything);
    // The playing state is passed on as the wanted pause state, which makes a toggle: playing
    // gives setPause(true), not playing gives setPause(false).
    QObject::connect(m_shell.get(), &Shell::pauseToggleRequested, m_media.get(),
                     [media = m_media.get()] { media->setPause(media->isplaying()); });
    buildLyrics();
}

// Connects the media and the text player in both directions through functions only: the text
// player gets the session's time, length and seek, and the media gets the calls that move the text
// along. The functions keep the session's address, so session() has to name the same object for as
// long as they are in use.
void Application::buildLyrics()
{
    Media *media = m_media.get();
    PlayerSession *session = &media->session();
    LyricPlayer::Playback playback;
    playback.nowPlaying = [media] { return media->NowPlayingMetad(); };
    playback.setIndexText = [session](std::function<void(qint64)> action) {
        session->setindextext = std::move(action);
    };
    // The session's actions are replaced when the player is made: each call
    // goes through the one in place at that moment.
    playback.seekTime = [session](qint64 time) { session->SeekTime(time); };
    playback.duration = [session] { return session->duration(); };
    playback.position = [session] { return session->position(); };
    m_lyricPlayer = std::make_unique<LyricPlayer>(*m_libraryIndex, std::move(playback));
    LyricPlayer *lyrics = m_lyricPlayer.get();
    media->setTextTicker = [lyrics](int index) { lyrics->setTEXTTicker(index); };
    // The media expects a task, so the plain call is wrapped in a coroutine. A QCoro task starts
    // at once and this one never suspends before co_return, so the captured pointer is read while
    // the function object still exists.
    media->NewTextPlayer = [lyrics]() -> QCoro::Task<void> {
        lyrics->NewTextPlayer();
        co_return;
    };
}

// Defined here because unique_ptr can delete only complete types, and the header merely declares
// the members' classes.
Application::~Application() = default;

void Application::endViews()
{
    // Cleared first, because the engine deletes its root window, and the media would keep a
    // pointer to it.
    m_media->setWindow(nullptr);
    m_engine.reset();
}

void Application::attachDropListener()
{
    DropActions actions;
    actions.readLyric = [](QString path) { return lrceditablefromfilename(std::move(path)); };
    actions.nowPlaying = [lyrics = m_lyricPlayer.get()] { return lyrics->playingItem(); };
    actions.loadlrcFile = [lyrics = m_lyricPlayer.get()](QString path, IDItem item) {
        // The path is copied into loadlrcFile() and not moved, since the text beside it reads the
        // same string and C++ does not fix which argument is evaluated first.
        leave(QStringLiteral("attaching the dropped lyric %1").arg(path), lyrics->loadlrcFile(path, std::move(item)));
    };
    actions.loadMediaList = [media = m_media.get()](QStringList paths, int start) {
        media->loadMediaList(paths, start);
    };
    listeners(*m_drops, std::move(actions));
}

void Application::exposeToViews(QQmlEngine &engine) const
{
    // These pointers are static, so exposing another root makes the names refer to that root's
    // objects from then on.
    ShellSingleton::object = m_shell.get();
    MediaSingleton::object = m_media.get();
    PlayerSingleton::object = m_player.get();
    NavigationSingleton::object = m_navigation.get();
    OverlaysSingleton::object = m_overlays.get();
    WindowFrameSingleton::object = m_windowFrame.get();
    FocusRingsSingleton::object = m_focusRings.get();
    LibrarySingleton::object = m_library.get();
    CardSelectionSingleton::object = m_cardSelection.get();
    FileRangeSingleton::object = m_fileRange.get();
    FolderStripSingleton::object = m_folderStrip.get();
    LyricPlayerSingleton::object = m_lyricPlayer.get();
    DropsSingleton::object = m_drops.get();
    // Owned by the engine.
    engine.addImageProvider(indexImageProviderId,
                            new IndexImageProvider(IndexPictureSource::fromIndex(*m_libraryIndex)));
    engine.addImageProvider(pictureImageProviderId, new PictureFileProvider);
}

QWindow *Application::startUp(const QStringList &args)
{
    // Only functions are collected here; none of them runs before runMain() is called below.
    StartupSteps steps;
    steps.listeners = [this] { attachDropListener(); };
    steps.single = [this](const QStringList &a) {
        SingleSteps handoff;
        handoff.endProcess = &endProcess;
        handoff.startListener = [this] {
            // Bound to the loopback address, so it takes connections from this machine only. A
            // path that arrives becomes the shell's open file, and the openFileChanged handler
            // below loads it.
            m_handoff = startListener(QHostAddress(QHostAddress::LocalHost),
                                      [shell = m_shell.get()](const QString &path) { shell->setOpenFile(path); });
        };
        single(a, std::move(handoff));
    };
    steps.attachOpenFileListener = [this] {
        QObject::connect(m_shell.get(), &Shell::openFileChanged, m_media.get(), [this] {
            // A second launch names its file against its own directory;
            // what arrives relative is taken against this one.
            const QString path = pathFromOutside(m_shell->openFile());
            if (!path.isEmpty())
                m_media->loadMedia(path);
        });
    };
    steps.print = [](const QString &line) {
        std::fputs(qUtf8Printable(line + QLatin1Char('\n')), stdout);
        // Output to a pipe or a file is buffered, so without the flush the line could appear much
        // later than it was printed.
        std::fflush(stdout);
    };
    steps.buildRoot = [this] { return buildMainWindow(); };
    steps.loadMedia = [this](const QString &path) { m_media->loadMedia(path); };
    QWindow *window = runMain(args, steps);
    // The views follow the index from the first frame on; watching the
    // library folders is set up after it, off the start-up path.
    if (auto *quickWindow = qobject_cast<QQuickWindow *>(window)) {
        // The handler must cut its own connection, whose handle exists only once connect() has
        // returned, so both share it through this pointer. The queued delivery runs the handler
        // later, on the thread of m_libraryChanges, when the handle has been filled in.
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = QObject::connect(quickWindow, &QQuickWindow::frameSwapped, m_libraryChanges.get(), [this, once, quickWindow] {
            // Several frames may have been queued before the first is seen.
            if (!*once)
                return;
            // Disconnecting also makes the handle false. If three frames were queued, the first
            // call does the work and the other two stop at the test above.
            QObject::disconnect(*once);
            followIndex(*m_libraryIndex, m_libraryChanges.get());
            publishOnSessionBus(quickWindow);
        }, Qt::QueuedConnection);
    }
    return window;
}

void Application::publishOnSessionBus(QWindow *window)
{
    Mpris::Window hooks;
    // The hooks hold the window through QPointer, which becomes null when the window is deleted,
    // so a later call from the bus does nothing.
    hooks.raise = [window = QPointer<QWindow>(window)] {
        if (!window)
            return;
        window->show();
        window->raise();
        window->requestActivate();
    };
    // As the window's close button: the program ends when its window goes.
    hooks.quit = [window = QPointer<QWindow>(window)] {
        if (window)
            window->close();
    };
    m_mpris = std::make_unique<Mpris>(*m_media, std::move(hooks));
    // If publishing fails, the object is dropped at once and m_mpris is null again; the start
    // itself is not affected.
    if (!m_mpris->publish())
        m_mpris.reset();
}

QWindow *Application::buildMainWindow()
{
    addEmbeddedFonts();
    starttimeline::mark("fonts added");

    // The one supported locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Qt Quick Controls fixes its style when its QML is first loaded, so this has to come before
    // load().
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    exposeToViews(*m_engine);
    markIndexLoaded(*m_libraryIndex);
    starttimeline::mark("engine ready");
    m_engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Vorlane/qml/frame/Main.qml")));
    starttimeline::mark("views loaded");
    // A qrc address is loaded synchronously, so the root objects can be read right away. If the
    // file could not be built the list is empty, and the null window goes to the calls below and
    // back to the caller.
    const auto roots = m_engine->rootObjects();
    auto *window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first());
    m_media->setWindow(window);
    markHistoryShown(window);
    reportFrames(window);
    return window;
}
