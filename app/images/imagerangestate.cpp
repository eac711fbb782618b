/*
 * Holds the entries of a thumbnail strip, works out which cells they sit in and moves the mark
 * that strips can share through a FileRange. Entries come in as variants, as a finished list or
 * from a model, and all three ways end in setShowerList(). Before begin() a new list only replaces
 * the entries; after it, the mark also follows its file to the new position. Taps and arrow steps
 * emit select() before they move the mark, then return the cell to scroll to, or -1 when the
 * target is outside the list.
 */
#include "imagerangestate.h"

#include "frame/overlays.h"

#include <QQmlEngine>

#include <algorithm>
#include <cmath>
#include <limits>

// Takes any value unchecked, since the range knows no list; a strip tests the mark against its own
// count before using it as an index.
void FileRange::setMarked(int marked)
{
    if (m_marked == marked)
        return;
    m_marked = marked;
    emit markedChanged();
}

ImageRangeState::ImageRangeState(QObject *parent)
    : QObject(parent)
{
    // m_range already points to m_ownRange here, through its member initialiser.
    connect(m_range, &FileRange::markedChanged, this, &ImageRangeState::markedChanged);
}

void ImageRangeState::setFileRange(FileRange *range)
{
    // Null goes back to the strip's own mark.
    if (!range)
        range = &m_ownRange;
    if (m_range == range)
        return;
    // Null when the shared range was destroyed in the meantime.
    if (m_range)
        disconnect(m_range, &FileRange::markedChanged, this, &ImageRangeState::markedChanged);
    m_range = range;
    connect(m_range, &FileRange::markedChanged, this, &ImageRangeState::markedChanged);
    emit fileRangeChanged();
    // The new range may hold a different mark, so marked has to be read again.
    emit markedChanged();
}

void ImageRangeState::setOverlays(Overlays *overlays)
{
    if (m_overlays == overlays)
        return;
    m_overlays = overlays;
    emit overlaysChanged();
}

ImageRangeState::~ImageRangeState()
{
    // On a shared range this clears the mark for the other strips too.
    if (m_range)
        m_range->setMarked(-1);
}

QVariantList ImageRangeState::showersForViews() const
{
    QVariantList list;
    for (const ShowerPtr &shower : m_cells.entries())
        list.append(QVariant::fromValue(*shower));
    return list;
}

void ImageRangeState::setShowers(const QVariantList &showers)
{
    ShowerList list;
    list.reserve(showers.size());
    for (const QVariant &value : showers) {
        Shower shower;
        if (value.canConvert<Shower>() && value.metaType() == QMetaType::fromType<Shower>())
            shower = value.value<Shower>();
        else if (value.metaType() == QMetaType::fromType<QString>() || value.metaType() == QMetaType::fromType<QUrl>())
            shower = Shower::fromPath(value.toString());
        else if (value.canConvert<QVariantMap>())
            shower = Shower::fromPath(value.toMap().value(QStringLiteral("path")).toString());
        else
            shower = Shower::fromPath(QString());
        // A value of any other kind becomes an entry with an empty path, so positions stay those
        // of the given list.
        list.append(std::make_shared<const Shower>(std::move(shower)));
    }
    setShowerList(list);
}

void ImageRangeState::setShowerList(const ShowerList &showers)
{
    const ShowerList &current = m_cells.entries();
    // Compares pointers only, the cheap test; the contents are compared below.
    if (current == showers)
        return;
    // Equal entries made anew (a list of paths set again) are no change.
    if (current.size() == showers.size()
        && std::equal(current.begin(), current.end(), showers.begin(),
                      [](const ShowerPtr &a, const ShowerPtr &b) { return *a == *b; }))
        return;
    const int mark = marked();
    // Read before setEntries(), because current refers to the list that call changes. The bounds
    // are tested because a shared mark may come from a strip with a longer list.
    const QString markedPath = mark >= 0 && mark < count() ? current[mark]->path : QString();
    m_cells.setEntries(showers);
    emit showersChanged();
    if (!m_begun)
        return;
    // If c is marked at 2 in a, b, c and the new list is x, a, b, c, the mark becomes 3.
    int next = markedPath.isEmpty() ? -1 : firstWithPath(markedPath);
    if (next < 0 && indexAbsent())
        next = firstWithPath(m_nowPlayingPath);
    m_range->setMarked(next);
}

void ImageRangeState::setModel(QAbstractItemModel *model)
{
    if (m_model == model)
        return;
    for (const auto &connection : std::as_const(m_modelConnections))
        disconnect(connection);
    m_modelConnections.clear();
    m_model = model;
    if (model) {
        const auto reread = [this] { readModel(); };
        m_modelConnections = {
            connect(model, &QAbstractItemModel::modelReset, this, reread),
            connect(model, &QAbstractItemModel::rowsInserted, this, reread),
            connect(model, &QAbstractItemModel::rowsRemoved, this, reread),
            connect(model, &QAbstractItemModel::rowsMoved, this, reread),
            connect(model, &QAbstractItemModel::dataChanged, this, reread),
        };
    }
    emit modelChanged();
    readModel();
}

void ImageRangeState::readModel()
{
    // With the model unset or destroyed, the entries read last stay.
    if (!m_model)
        return;
    // Falls back to the display role when the model names no "path" role.
    const int role = m_model->roleNames().key(QByteArrayLiteral("path"), Qt::DisplayRole);
    ShowerList list;
    for (int row = 0; row < m_model->rowCount(); ++row)
        list.append(std::make_shared<const Shower>(Shower::fromPath(m_model->index(row, 0).data(role).toString())));
    // Every model signal rereads all rows; a result equal to the current entries is dropped there.
    setShowerList(list);
}

void ImageRangeState::setCellWidth(double width)
{
    if (m_cellWidth == width)
        return;
    m_cellWidth = width;
    emit cellWidthChanged();
}

void ImageRangeState::setIndex(const QVariant &index)
{
    // Moves no mark by itself: begin() reads the value, later list changes only ask whether it is
    // absent.
    if (m_index == index)
        return;
    m_index = index;
    emit indexChanged();
}

void ImageRangeState::setNowPlayingPath(const QString &path)
{
    if (m_nowPlayingPath == path)
        return;
    m_nowPlayingPath = path;
    emit nowPlayingPathChanged();
}

// With 5 entries there are 45 cells and firstCell() is 22 - 2 = 20, so marking entry 3 returns 23.
// With nothing to mark it returns 19, the empty cell before the first entry.
int ImageRangeState::begin()
{
    m_begun = true;
    int mark = -1;
    if (indexAbsent()) {
        mark = firstWithPath(m_nowPlayingPath);
    } else {
        const int index = m_index.toInt();
        // A path listed twice marks its first copy.
        if (index >= 0 && index < count())
            mark = firstWithPath(m_cells.entries()[index]->path);
    }
    m_range->setMarked(mark);
    return firstCell() + mark;
}

Shower ImageRangeState::entryAt(int cell) const
{
    return isEntry(cell) ? *m_cells.entries()[cell - firstCell()] : Shower{};
}

// With cells 100 wide and a view of 500, cell 20 gives 2000 - 250 + 50 = 1800: the view's middle,
// 2050, is the cell's middle.
double ImageRangeState::offsetFor(int cell, double viewWidth) const
{
    return cell * m_cellWidth - viewWidth / 2 + m_cellWidth / 2;
}

double ImageRangeState::springBack(double offset, double viewWidth) const
{
    // Without entries lastCell() is 19 and firstCell() 20, so the limits below would be crossed.
    if (count() == 0)
        return std::numeric_limits<double>::quiet_NaN();
    const double first = offsetFor(firstCell(), viewWidth);
    const double last = offsetFor(lastCell(), viewWidth);
    // First the start, then the end; with one entry both are the same.
    if (offset < first)
        offset = first;
    else if (offset > last)
        offset = last;
    else
        return std::numeric_limits<double>::quiet_NaN();
    return offset;
}

int ImageRangeState::tap(int entry)
{
    if (entry < 0 || entry >= count())
        return -1;
    emit select(entry);
    m_range->setMarked(entry);
    return firstCell() + entry;
}

int ImageRangeState::next(int step)
{
    // Set before the range test, so a step refused at either end keeps the overlays too.
    if (m_overlays)
        m_overlays->setKeepOverlay(true);
    // With nothing marked (-1), a step of 1 reaches entry 0 and a step of -1 is refused.
    const int target = marked() + step;
    if (target < 0 || target >= count())
        return -1;
    emit select(target);
    m_range->setMarked(target);
    return firstCell() + target;
}

int ImageRangeState::stepForKey(int key, int modifiers)
{
    // The keypad modifier is not in the mask, so arrows that carry it still step.
    const int held = modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    if (held)
        return 0;
    if (key == Qt::Key_Right)
        return 1;
    if (key == Qt::Key_Left)
        return -1;
    return 0;
}

void ImageRangeState::longPress()
{
    m_framed = !m_framed;
    emit framedChanged();
}
