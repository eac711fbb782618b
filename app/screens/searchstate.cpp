#include "searchstate.h"

#include "library.h"

#include "whenanswered.h"

SearchState::SearchState(QObject *parent)
    : QObject(parent)
    , m_results(new ItemList(this))
{
    m_reveal.setSingleShot(true);
    m_reveal.setInterval(hiddenMs);
    connect(&m_reveal, &QTimer::timeout, this, [this] { setHidden(false); });
}

void SearchState::setLibrary(Library *library)
{
    if (m_library == library)
        return;
    m_library = library;
    emit libraryChanged();
}

void SearchState::searchquery(const QString &text)
{
    const quint64 number = ++m_newest;
    if (text.isEmpty()) {
        show({}, true);
        return;
    }
    if (!m_library || !m_library->searchList)
        return;
    // A failed search leaves the list as it is.
    whenAnswered(QPointer(this), m_library->searchList(text),
                 [number](SearchState *self, std::optional<QList<IDItem>> items) {
                     if (!items || number != self->m_newest)
                         return;
                     const bool blink = items->size() != self->m_results->count();
                     self->show(std::move(*items), blink);
                 });
}

void SearchState::edit(const QString &text)
{
    if (m_library)
        m_library->setSearchText(text);
    searchquery(text);
}

void SearchState::start()
{
    searchquery(m_library ? m_library->searchText() : QString());
}

void SearchState::show(QList<IDItem> items, bool blink)
{
    if (blink) {
        setHidden(true);
        m_reveal.start();
    }
    m_results->setItems(std::move(items));
    emit shown();
}

void SearchState::setHidden(bool hidden)
{
    if (m_hidden == hidden)
        return;
    m_hidden = hidden;
    emit hiddenChanged();
}
