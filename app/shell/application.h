// The composition root: builds the long-lived objects once, connects them,
// and hands them to the views. Created at first use, kept for the process.
#pragma once

#include <QStringList>

#include <memory>

class QQmlApplicationEngine;
class QWindow;
class Shell;
class Media;
class Player;
class Navigation;
class Overlays;
class WindowFrame;
class LibraryChanges;
class LibraryIndex;
class FolderStrip;

class Application
{
public:
    static Application &instance();

    Shell *shell() const { return m_shell.get(); }
    Media *media() const { return m_media.get(); }
    Player *player() const { return m_player.get(); }
    Navigation *navigation() const { return m_navigation.get(); }
    Overlays *overlays() const { return m_overlays.get(); }
    WindowFrame *windowFrame() const { return m_windowFrame.get(); }
    LibraryChanges *libraryChanges() const { return m_libraryChanges.get(); }
    LibraryIndex *libraryIndex() const { return m_libraryIndex.get(); }
    FolderStrip *folderStrip() const { return m_folderStrip.get(); }

    // Runs the start-up steps and returns the main window, hidden.
    QWindow *start(const QStringList &args);

    // Loads the fonts and the root view; the window is returned hidden.
    QWindow *buildRoot();

private:
    Application();
    ~Application();

    std::unique_ptr<Shell> m_shell;
    std::unique_ptr<Media> m_media;
    std::unique_ptr<Player> m_player;
    std::unique_ptr<Navigation> m_navigation;
    std::unique_ptr<Overlays> m_overlays;
    std::unique_ptr<WindowFrame> m_windowFrame;
    std::unique_ptr<LibraryChanges> m_libraryChanges;
    // The index client (loaded at its first use) and the player's strip.
    std::unique_ptr<LibraryIndex> m_libraryIndex;
    std::unique_ptr<FolderStrip> m_folderStrip;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
};
