// The thumbnail strip: a row of cells with one marked entry, paged with the
// arrow keys, taps or by dragging, springing back so that the first or the
// last entry can sit in the middle but never further.
#pragma once

#include "stripcells.h"

#include "frame/overlays.h"
#include "library/folderstrip.h"
#include "library/mediarecords.h"

#include <QAbstractItemModel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>


// The marked entry, one value shared by every strip of the application
// (-1 for none): a strip created later takes it over. The composition root
// holds the one the views share. UI thread only.
class FileRange : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int marked READ marked WRITE setMarked NOTIFY markedChanged)
public:
    explicit FileRange(QObject *parent = nullptr) : QObject(parent) {}

    int marked() const { return m_marked; }
    void setMarked(int marked);

signals:
    void markedChanged();

private:
    int m_marked = -1;
};

// The arithmetic and state of one strip (_ImageRangeState). With n entries
// there are n + 40 cells; entries sit in cells 20 .. 20 + n - 1 and the
// empty cells around them let the first and the last be centred.
class ImageRangeState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The entries, in display order: Showers, or paths (made into Showers).
    Q_PROPERTY(QVariantList showers READ showersForViews WRITE setShowers NOTIFY showersChanged)
    // Or the entries as one value (a binding copies the list, not each
    // entry): what the player screen hands over.
    Q_PROPERTY(ShowerEntries entries READ entries WRITE setEntries NOTIFY showersChanged)
    // The cells for the view (roles entry, shower, path); a new list of
    // entries changes only the rows that changed.
    Q_PROPERTY(QAbstractItemModel *cells READ cells CONSTANT)
    // Or a list model whose "path" role gives the entries; followed as it
    // changes.
    Q_PROPERTY(QAbstractItemModel *model READ model WRITE setModel NOTIFY modelChanged)
    // Width of a cell, also the scroll step of one cell.
    Q_PROPERTY(double cellWidth READ cellWidth WRITE setCellWidth NOTIFY cellWidthChanged)
    // The entry to mark at start; undefined (absent): the now-playing item.
    // When the entries change after the start, the marked file stays marked
    // where it is now; with none marked (or the marked one gone) and no
    // index given, the now-playing item is marked once it is listed.
    Q_PROPERTY(QVariant index READ index WRITE setIndex NOTIFY indexChanged)
    // The path of the now-playing item, read when the strip starts.
    Q_PROPERTY(QString nowPlayingPath READ nowPlayingPath WRITE setNowPlayingPath NOTIFY nowPlayingPathChanged)
    Q_PROPERTY(int count READ count NOTIFY showersChanged)
    Q_PROPERTY(int cellCount READ cellCount NOTIFY showersChanged)
    Q_PROPERTY(int firstCell READ firstCell NOTIFY showersChanged)
    Q_PROPERTY(int lastCell READ lastCell NOTIFY showersChanged)
    Q_PROPERTY(int marked READ marked NOTIFY markedChanged)
    Q_PROPERTY(bool framed READ framed NOTIFY framedChanged)
    // The marked entry shared with every other strip, and the flag that keeps
    // the overlays shown; both set once, before the strip completes. Unset,
    // the strip marks on its own and keeps no overlay.
    Q_PROPERTY(FileRange *fileRange READ fileRange WRITE setFileRange NOTIFY fileRangeChanged)
    Q_PROPERTY(Overlays *overlays READ overlays WRITE setOverlays NOTIFY overlaysChanged)
public:
    static constexpr int extraCells = 40;
    // Durations of the scrolls, in milliseconds.
    static constexpr int tapScroll = 1000;
    static constexpr int stepScroll = 100;
    static constexpr int springScroll = 1000;

    explicit ImageRangeState(QObject *parent = nullptr);
    // A strip going away leaves nothing marked.
    ~ImageRangeState() override;

    QVariantList showersForViews() const;
    void setShowers(const QVariantList &showers);
    ShowerEntries entries() const { return {m_cells.entries()}; }
    void setEntries(const ShowerEntries &entries) { setShowerList(entries.list); }
    void setShowerList(const ShowerList &showers);
    const ShowerList &showerList() const { return m_cells.entries(); }
    QAbstractItemModel *cells() { return &m_cells; }
    QAbstractItemModel *model() const { return m_model; }
    void setModel(QAbstractItemModel *model);
    double cellWidth() const { return m_cellWidth; }
    void setCellWidth(double width);
    QVariant index() const { return m_index; }
    void setIndex(const QVariant &index);
    QString nowPlayingPath() const { return m_nowPlayingPath; }
    void setNowPlayingPath(const QString &path);

    int count() const { return int(m_cells.entries().size()); }
    int cellCount() const { return count() + extraCells; }
    int firstCell() const { return cellCount() / 2 - count() / 2; }
    int lastCell() const { return firstCell() + count() - 1; }
    int marked() const { return m_range ? m_range->marked() : -1; }
    FileRange *fileRange() const { return m_range; }
    void setFileRange(FileRange *range);
    Overlays *overlays() const { return m_overlays; }
    void setOverlays(Overlays *overlays);
    bool framed() const { return m_framed; }

    // Marks the entry to start with (see index) and returns the cell to
    // centre at once: firstCell + marked.
    Q_INVOKABLE int begin();
    void classBegin() override {}
    void componentComplete() override { begin(); }

    // What cell k holds: whether it is an entry, and that entry.
    Q_INVOKABLE bool isEntry(int cell) const { return cell >= firstCell() && cell <= lastCell(); }
    Q_INVOKABLE Shower entryAt(int cell) const;
    // The scroll offset that centres cell k in a view of that width.
    Q_INVOKABLE double offsetFor(int cell, double viewWidth) const;
    // After a scroll came to an end: the offset to spring back to, or NaN
    // when the offset may stay.
    Q_INVOKABLE double springBack(double offset, double viewWidth) const;

    // A tap on entry i: select it, mark it; returns the cell to centre.
    Q_INVOKABLE int tap(int entry);
    // An arrow step (1 or -1): keeps the overlays shown; a step that would
    // leave the list does nothing else and returns -1; otherwise selects
    // and marks the target and returns the cell to centre.
    Q_INVOKABLE int next(int step);
    // The arrow keys: 1 for Right, -1 for Left, 0 for anything else or
    // with Ctrl, Shift, Alt or Meta.
    Q_INVOKABLE static int stepForKey(int key, int modifiers);
    // A long press: toggles the white frame, nothing else.
    Q_INVOKABLE void longPress();

signals:
    void showersChanged();
    void modelChanged();
    void cellWidthChanged();
    void indexChanged();
    void nowPlayingPathChanged();
    void markedChanged();
    void framedChanged();
    void fileRangeChanged();
    void overlaysChanged();
    // The owner's onSelect.
    void select(int index);

private:
    // Its own mark until a shared one is set.
    FileRange m_ownRange;
    QPointer<FileRange> m_range = &m_ownRange;
    QPointer<Overlays> m_overlays;
    int firstWithPath(const QString &path) const { return m_cells.firstWithPath(path); }
    void readModel();
    bool indexAbsent() const { return !m_index.isValid() || m_index.isNull(); }

    // The cells before the entries are half the extra cells: firstCell().
    StripCells m_cells{extraCells / 2, extraCells - extraCells / 2};
    bool m_begun = false;
    QPointer<QAbstractItemModel> m_model;
    QList<QMetaObject::Connection> m_modelConnections;
    double m_cellWidth = 0;
    QVariant m_index;
    QString m_nowPlayingPath;
    bool m_framed = false;
};
