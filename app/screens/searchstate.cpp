/*
 * Gives each text a number, asks the library for its first page and puts the answer into the list.
 * Along with each full page the list receives a function that reads the next one. Every answer
 * compares its number with the newest before touching the list, so late pages of an older text are
 * dropped as well.
 */
#include "searchstate.h"

#include "library.h"

#include "whenanswered.h"

#include <algorithm>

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
    // Counted before the early returns, so that emptying the text also outdates the queries still
    // on their way.
    const quint64 number = ++m_newest;
    if (text.isEmpty()) {
        show({}, true, {});
        return;
    }
    if (!m_library || !m_library->searchPage)
        return;
    // A failed search leaves the list as it is.
    whenAnswered(QPointer(this), m_library->searchPage(text, 0, pageSize),
                 [number, text](SearchState *self, std::optional<QList<IDItem>> items) {
                     if (!items || number != self->m_newest)
                         return;
                     // Compared with the first page shown (pages after it
                     // followed a full one).
                     const bool blink = items->size() != std::min<qsizetype>(self->m_results->count(), pageSize);
                     // The size is read before show() takes the items. The first page starts at 0,
                     // so its size is also the next offset.
                     ItemList::More more = self->nextPage(number, text, items->size(), items->size());
                     self->show(std::move(*items), blink, std::move(more));
                 });
}

ItemList::More SearchState::nextPage(quint64 number, const QString &text, qsizetype offset, qsizetype lastPage)
{
    // With exactly 200 matches, the pages at 0 and 100 are full, and the one at 200 brings 0 rows
    // and ends the reading.
    if (lastPage < pageSize)
        return {};
    return [this, number, text, offset] {
        if (!m_library || !m_library->searchPage)
            return;
        // A page that fails ends the list where it is.
        whenAnswered(QPointer(this), m_library->searchPage(text, offset, pageSize),
                     [number, text, offset](SearchState *self, std::optional<QList<IDItem>> items) {
                         if (!items || number != self->m_newest)
                             return;
                         // Kept before the items are moved away; it gives both the next offset and
                         // the test for a full page.
                         const qsizetype read = items->size();
                         self->m_results->append(std::move(*items), self->nextPage(number, text, offset + read, read));
                     });
    };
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

void SearchState::show(QList<IDItem> items, bool blink, ItemList::More more)
{
    if (blink) {
        // Hidden before the rows change, so the swap is not seen. Starting a running timer begins
        // its 300 ms again.
        setHidden(true);
        m_reveal.start();
    }
    m_results->setItems(std::move(items), std::move(more));
    emit shown();
}

void SearchState::setHidden(bool hidden)
{
    if (m_hidden == hidden)
        return;
    m_hidden = hidden;
    emit hiddenChanged();
}
