// Which album or film card is shown selected (inset): one at a time across
// every grid, the album card clicked last remembered by its path.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

class CardState;

// The selection shared by every card (the composition root holds it). `_selected` deselects the card selected last; it
// starts as an action that does nothing. Only album cards write and read
// `lastAlbumPath`. UI thread only.
class CardSelection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString lastAlbumPath READ lastAlbumPath NOTIFY lastAlbumPathChanged)
public:
    explicit CardSelection(QObject *parent = nullptr) : QObject(parent) {}

    QString lastAlbumPath() const { return m_lastAlbumPath; }
    bool hasSelection() const { return m_holder != nullptr; }

    // Deselects the card selected last, if any; afterwards nothing is held.
    void _selected();

signals:
    void lastAlbumPathChanged();

private:
    friend class CardState;
    void setLastAlbumPath(const QString &path);
    void install(CardState *card, std::function<void()> deselect);
    void release(CardState *card);

    QString m_lastAlbumPath;
    std::function<void()> m_deselect = [] {};
    const CardState *m_holder = nullptr;
};

// The state of one album or film card: its path and whether it is inset.
// Made by the card's view; its path is set once when the card is built.
class CardState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(bool selected READ selected NOTIFY selectedChanged)
    // The selection it shares with every other card; set once, before the
    // card completes. Unset, the card is selected alone.
    Q_PROPERTY(CardSelection *selection READ selection WRITE setSelection NOTIFY selectionChanged)
public:
    enum Kind { Album, Film };
    Q_ENUM(Kind)

    explicit CardState(QObject *parent = nullptr);
    // Disposing of the card that holds the selection leaves nothing
    // selected; a later click then deselects nothing.
    ~CardState() override;

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    QString path() const { return m_path; }
    void setPath(const QString &path);
    bool selected() const { return m_selected; }
    CardSelection *selection() const { return m_selection; }
    void setSelection(CardSelection *selection);

    // The starting state, once kind and path are set: an album card whose
    // path is lastAlbumPath starts selected and holds the selection, unless
    // another card (of another path) holds it now. A film card starts clear.
    void begin();
    void classBegin() override {}
    void componentComplete() override { begin(); }

    // A click on the cover or poster: (album only) remember the path,
    // deselect the previous card, hold the selection, show selected. The
    // view opens the media afterwards.
    Q_INVOKABLE void click();

signals:
    void kindChanged();
    void pathChanged();
    void selectedChanged();
    void selectionChanged();

private:
    void setSelected(bool selected);
    void takeSelection();

    Kind m_kind = Album;
    QString m_path;
    bool m_selected = false;
    QPointer<CardSelection> m_selection;
};
