// The composition root: builds the long-lived objects once, hands each its
// dependencies, connects them, and exposes them to the views by name before
// the first view loads. Nothing below this layer reaches for a process-wide
// object: what a part needs, it is given here. The application's entry
// keeps one root for the life of the process; tests build their own.
#pragma once

#include <QStringList>

#include <memory>

class QQmlApplicationEngine;
class QQmlEngine;
class QWindow;
class Shell;
class Media;
class Player;
class Navigation;
class Overlays;
class WindowFrame;
class FocusRings;
class LibraryChanges;
class LibraryIndex;
class FolderStrip;
class Library;
class CardSelection;
class FileRange;
class LyricPlayer;
class Drops;
class HandoffReceiver;

class Mpris;

class Application
{
public:
    Application();
    ~Application();
    Application(const Application &) = delete;
    Application &operator=(const Application &) = delete;

    Shell *shell() const { return m_shell.get(); }
    Media *media() const { return m_media.get(); }
    Player *player() const { return m_player.get(); }
    Navigation *navigation() const { return m_navigation.get(); }
    Overlays *overlays() const { return m_overlays.get(); }
    WindowFrame *windowFrame() const { return m_windowFrame.get(); }
    FocusRings *focusRings() const { return m_focusRings.get(); }
    LibraryChanges *libraryChanges() const { return m_libraryChanges.get(); }
    LibraryIndex *libraryIndex() const { return m_libraryIndex.get(); }
    FolderStrip *folderStrip() const { return m_folderStrip.get(); }
    Library *library() const { return m_library.get(); }
    CardSelection *cardSelection() const { return m_cardSelection.get(); }
    FileRange *fileRange() const { return m_fileRange.get(); }
    LyricPlayer *lyricPlayer() const { return m_lyricPlayer.get(); }
    Drops *drops() const { return m_drops.get(); }
    // The listener of later launches; null until the single-instance check
    // has made this process the receiver, and when listening failed.
    HandoffReceiver *handoffReceiver() const { return m_handoff.get(); }

    // Runs the start-up steps and returns the main window, hidden.
    QWindow *startUp(const QStringList &args);

    // Loads the fonts and the root view; the window is returned hidden.
    QWindow *buildMainWindow();

    // Hands the long-lived objects to the views' names (Media, Navigation…)
    // and gives `engine` the image providers the views ask for pictures;
    // buildMainWindow does it first. For views loaded into an engine of one's own.
    void exposeToViews(QQmlEngine &engine) const;

    // Ends the views (the QML engine and its window) before the rest of the
    // root: a test's root does so before it delivers the answers still on
    // their way, which then reach no view.
    void endViews();

    // The completed drop's actions: lyric reading, the text player's link
    // and the playlist.
    void attachDropListener();

private:
    // The text player, pointed at the session's position, seek and length.
    void buildLyrics();
    // The player's media keys on the session bus (mpris.h), for `window`.
    void publishOnSessionBus(QWindow *window);

    std::unique_ptr<Shell> m_shell;
    std::unique_ptr<Media> m_media;
    std::unique_ptr<Player> m_player;
    std::unique_ptr<Navigation> m_navigation;
    std::unique_ptr<Overlays> m_overlays;
    std::unique_ptr<WindowFrame> m_windowFrame;
    std::unique_ptr<FocusRings> m_focusRings;
    std::unique_ptr<LibraryChanges> m_libraryChanges;
    // The index client (loaded at its first use) and the player's strip.
    std::unique_ptr<LibraryIndex> m_libraryIndex;
    std::unique_ptr<FolderStrip> m_folderStrip;
    std::unique_ptr<Library> m_library;
    std::unique_ptr<CardSelection> m_cardSelection;
    std::unique_ptr<FileRange> m_fileRange;
    std::unique_ptr<LyricPlayer> m_lyricPlayer;
    std::unique_ptr<Drops> m_drops;
    std::unique_ptr<HandoffReceiver> m_handoff;
    // The player on the session bus, from the first frame on (startUp).
    std::unique_ptr<Mpris> m_mpris;
    // Last: the views go before the objects they are bound to.
    std::unique_ptr<QQmlApplicationEngine> m_engine;
};
