// The long-lived objects the views reach by name (`Media.loadMedia(path)`,
// `Navigation.goback()`). The composition root builds them; before it loads
// the first view it hands them over with QmlSingletons::expose(), and each
// engine asks here once for each name it uses. None of these types makes
// itself: a name asked for before expose() gives null and a warning.
#pragma once

#include "frame/focusrings.h"
#include "frame/navigation.h"
#include "frame/overlays.h"
#include "frame/windowframe.h"
#include "images/imagerangestate.h"
#include "library/folderstrip.h"
#include "lyrics/lyricplayer.h"
#include "playback/media.h"
#include "playback/player.h"
#include "screens/cardselection.h"
#include "screens/library.h"
#include "drop.h"
#include "shell.h"

#include <QPointer>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

namespace qmlsingletons {

// What an engine gets for a name: the root's object, owned by the root.
template<typename T>
T *handOver(const QPointer<T> &object, const char *name)
{
    // A QPointer turns null by itself when its object is destroyed, so this catches a name asked
    // for after the object is gone as well as one asked for too early.
    if (!object) {
        qWarning("The view asked for %s before the application exposed it", name);
        return nullptr;
    }
    // An engine otherwise takes ownership of what a singleton's create function returns and would
    // delete it with itself, while the root still holds the object. The mark is set at every
    // hand-over and repeating it is harmless.
    QQmlEngine::setObjectOwnership(object.data(), QQmlEngine::CppOwnership);
    return object.data();
}

}

// A registration wrapper that needs no instance: QML_FOREIGN registers Shell itself under the QML
// name, and the engine gets its object from the static create below. The wrappers that follow work
// the same way.
struct ShellSingleton {
    Q_GADGET
    QML_FOREIGN(Shell)
    QML_NAMED_ELEMENT(Shell)
    QML_SINGLETON
public:
    // The slot is inline static, so every source file that includes this header sees the same one.
    // It observes the object and does not keep it alive.
    inline static QPointer<Shell> object;
    static Shell *create(QQmlEngine *, QJSEngine *) { return qmlsingletons::handOver(object, "Shell"); }
};

struct MediaSingleton {
    Q_GADGET
    QML_FOREIGN(Media)
    QML_NAMED_ELEMENT(Media)
    QML_SINGLETON
public:
    inline static QPointer<Media> object;
    // The string serves only the warning; the name the views use comes from QML_NAMED_ELEMENT, so
    // the two have to be kept alike by hand.
    static Media *create(QQmlEngine *, QJSEngine *) { return qmlsingletons::handOver(object, "Media"); }
};

struct PlayerSingleton {
    Q_GADGET
    QML_FOREIGN(Player)
    QML_NAMED_ELEMENT(Player)
    QML_SINGLETON
public:
    inline static QPointer<Player> object;
    static Player *create(QQmlEngine *, QJSEngine *) { return qmlsingletons::handOver(object, "Player"); }
};

struct NavigationSingleton {
    // Q_GADGET ends in a private section, which is why `public:` has to follow before the slot and
    // create.
    Q_GADGET
    QML_FOREIGN(Navigation)
    QML_NAMED_ELEMENT(Navigation)
    QML_SINGLETON
public:
    inline static QPointer<Navigation> object;
    static Navigation *create(QQmlEngine *, QJSEngine *) { return qmlsingletons::handOver(object, "Navigation"); }
};

struct OverlaysSingleton {
    Q_GADGET
    QML_FOREIGN(Overlays)
    QML_NAMED_ELEMENT(Overlays)
    QML_SINGLETON
public:
    inline static QPointer<Overlays> object;
    // Both engine arguments are ignored: a second engine gets the same object, not one of its own.
    static Overlays *create(QQmlEngine *, QJSEngine *) { return qmlsingletons::handOver(object, "Overlays"); }
};

struct FocusRingsSingleton {
    Q_GADGET
    QML_FOREIGN(FocusRings)
    QML_NAMED_ELEMENT(FocusRings)
    QML_SINGLETON
public:
    // QPointer and the ownership call need the full type to treat it as a QObject, so the headers
    // are included above and a forward declaration would not do.
    inline static QPointer<FocusRings> object;
    static FocusRings *create(QQmlEngine *, QJSEngine *) { return qmlsingletons::handOver(object, "FocusRings"); }
};

struct WindowFrameSingleton {
    Q_GADGET
    QML_FOREIGN(WindowFrame)
    QML_NAMED_ELEMENT(WindowFrame)
    QML_SINGLETON
public:
    inline static QPointer<WindowFrame> object;
    static WindowFrame *create(QQmlEngine *, QJSEngine *) { return qmlsingletons::handOver(object, "WindowFrame"); }
};

struct LibrarySingleton {
    Q_GADGET
    QML_FOREIGN(Library)
    QML_NAMED_ELEMENT(Library)
    QML_SINGLETON
public:
    inline static QPointer<Library> object;
    static Library *create(QQmlEngine *, QJSEngine *) { return qmlsingletons::handOver(object, "Library"); }
};

struct CardSelectionSingleton {
    Q_GADGET
    QML_FOREIGN(CardSelection)
    QML_NAMED_ELEMENT(CardSelection)
    QML_SINGLETON
public:
    // Each wrapper has a slot of its own, so one left empty makes only its own name null and the
    // others still answer.
    inline static QPointer<CardSelection> object;
    static CardSelection *create(QQmlEngine *, QJSEngine *)
    {
        return qmlsingletons::handOver(object, "CardSelection");
    }
};

struct FileRangeSingleton {
    Q_GADGET
    QML_FOREIGN(FileRange)
    QML_NAMED_ELEMENT(FileRange)
    QML_SINGLETON
public:
    inline static QPointer<FileRange> object;
    static FileRange *create(QQmlEngine *, QJSEngine *) { return qmlsingletons::handOver(object, "FileRange"); }
};

struct FolderStripSingleton {
    Q_GADGET
    QML_FOREIGN(FolderStrip)
    QML_NAMED_ELEMENT(FolderStrip)
    QML_SINGLETON
public:
    inline static QPointer<FolderStrip> object;
    static FolderStrip *create(QQmlEngine *, QJSEngine *) { return qmlsingletons::handOver(object, "FolderStrip"); }
};

struct LyricPlayerSingleton {
    Q_GADGET
    QML_FOREIGN(LyricPlayer)
    QML_NAMED_ELEMENT(LyricPlayer)
    QML_SINGLETON
public:
    inline static QPointer<LyricPlayer> object;
    static LyricPlayer *create(QQmlEngine *, QJSEngine *) { return qmlsingletons::handOver(object, "LyricPlayer"); }
};

// Another object for the views needs the same parts: the foreign type, its QML name, a slot and a
// create, with the slot filled before a view uses the name.
struct DropsSingleton {
    Q_GADGET
    QML_FOREIGN(Drops)
    QML_NAMED_ELEMENT(Drops)
    QML_SINGLETON
public:
    inline static QPointer<Drops> object;
    static Drops *create(QQmlEngine *, QJSEngine *) { return qmlsingletons::handOver(object, "Drops"); }
};
