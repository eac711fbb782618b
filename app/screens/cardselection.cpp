/*
 * Cards share one selection that stores its holder and an action to deselect it. A click runs the
 * stored action first, then installs the card's own, which keeps a single card selected. A new
 * album card may take the selection over by path when it completes.
 */
#include "cardselection.h"

#include <QQmlEngine>

void CardSelection::_selected()
{
    // Cleared first: the action may lead back here.
    auto deselect = std::exchange(m_deselect, [] {});
    m_holder = nullptr;
    deselect();
}

void CardSelection::setLastAlbumPath(const QString &path)
{
    if (m_lastAlbumPath == path)
        return;
    m_lastAlbumPath = path;
    emit lastAlbumPathChanged();
}

void CardSelection::install(CardState *card, std::function<void()> deselect)
{
    m_holder = card;
    m_deselect = std::move(deselect);
}

void CardSelection::release(CardState *card)
{
    // A card that lost the selection earlier must not clear the one its successor installed.
    if (m_holder != card)
        return;
    m_holder = nullptr;
    m_deselect = [] {};
}

CardState::CardState(QObject *parent)
    : QObject(parent)
{
}

CardState::~CardState()
{
    if (m_selection)
        m_selection->release(this);
}

void CardState::setSelection(CardSelection *selection)
{
    if (m_selection == selection)
        return;
    if (m_selection)
        m_selection->release(this);
    m_selection = selection;
    emit selectionChanged();
}

void CardState::setKind(Kind kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    emit kindChanged();
}

void CardState::setPath(const QString &path)
{
    if (m_path == path)
        return;
    m_path = path;
    emit pathChanged();
}

void CardState::begin()
{
    if (m_kind != Album || m_path.isEmpty() || !m_selection)
        return;
    const CardState *holder = m_selection->m_holder;
    // A holder showing the same album does not count as another, so a second card built for that
    // path can still start selected.
    const bool heldByOther = holder && holder != this && !(holder->m_kind == Album && holder->m_path == m_path);
    if (m_path == m_selection->lastAlbumPath() && !heldByOther) {
        takeSelection();
        setSelected(true);
    }
}

void CardState::click()
{
    if (m_selection) {
        if (m_kind == Album)
            m_selection->setLastAlbumPath(m_path);
        // Must run before takeSelection(), or it would undo this card's own hold.
        m_selection->_selected();
    }
    takeSelection();
    setSelected(true);
}

void CardState::takeSelection()
{
    if (!m_selection)
        return;
    // The stored action may be run after the card is gone, hence the guarded pointer.
    QPointer<CardState> self(this);
    m_selection->install(this, [self] {
        if (self)
            self->setSelected(false);
    });
}

void CardState::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    emit selectedChanged();
}
