#include "cardselection.h"

#include <QQmlEngine>

CardSelection &CardSelection::instance()
{
    // Lives for the process, like every module value of the views.
    static auto *selection = new CardSelection(nullptr);
    return *selection;
}

CardSelection *CardSelection::create(QQmlEngine *, QJSEngine *)
{
    CardSelection *selection = &instance();
    QQmlEngine::setObjectOwnership(selection, QQmlEngine::CppOwnership);
    return selection;
}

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
    CardSelection::instance().release(this);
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
    if (m_kind != Album || m_path.isEmpty())
        return;
    CardSelection &selection = CardSelection::instance();
    const CardState *holder = selection.m_holder;
    const bool heldByOther = holder && holder != this && !(holder->m_kind == Album && holder->m_path == m_path);
    if (m_path == selection.lastAlbumPath() && !heldByOther) {
        takeSelection();
        setSelected(true);
    }
}

void CardState::click()
{
    CardSelection &selection = CardSelection::instance();
    if (m_kind == Album)
        selection.setLastAlbumPath(m_path);
    selection._selected();
    takeSelection();
    setSelected(true);
}

void CardState::takeSelection()
{
    QPointer<CardState> self(this);
    CardSelection::instance().install(this, [self] {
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
