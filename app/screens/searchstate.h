// The search field's state: the results shown, and the flag that hides them
// for a moment while a list of another length replaces them. Every change of
// the text starts its own query; only the newest text's results are shown,
// so a slower query for an older text never overwrites newer results. The
// results are read a page at a time: the first page as the text changes,
// the next ones as the list is scrolled towards its end, so a text found in
// every row shows as soon as a short one. The text itself is the library's,
// kept for the whole run. UI thread only.
#pragma once

#include "itemlist.h"

#include "library.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QTimer>
#include <QtQml/qqmlregistration.h>


class SearchState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // Set once by the view.
    Q_PROPERTY(Library *library READ library WRITE setLibrary NOTIFY libraryChanged)
    Q_PROPERTY(ItemList *results READ results CONSTANT)
    Q_PROPERTY(bool hidden READ hidden NOTIFY hiddenChanged)
public:
    explicit SearchState(QObject *parent = nullptr);

    // How long a list of another length stays hidden before it fades in.
    static constexpr int hiddenMs = 300;
    // The rows read at a time: a few screenfuls.
    static constexpr qsizetype pageSize = 100;

    Library *library() const { return m_library; }
    void setLibrary(Library *library);
    ItemList *results() const { return m_results; }
    bool hidden() const { return m_hidden; }

    // Runs one search for the text (none for an empty text, which empties
    // the list at once) and shows its first page unless a newer text was
    // searched meanwhile. A failed search leaves the list as it is.
    Q_INVOKABLE void searchquery(const QString &text);
    // The text changed in the field: it becomes the run's search text and
    // is searched.
    Q_INVOKABLE void edit(const QString &text);
    // A field just made shows the last search again.
    void start();

    void classBegin() override {}
    void componentComplete() override { start(); }

signals:
    void libraryChanged();
    void hiddenChanged();
    // The results of the newest text are in the list (also when they equal
    // what it held).
    void shown();

private:
    // Shows the items; with blink, the list is hidden for a moment first.
    // A found list of another length blinks, one of the same length is
    // replaced in place; emptying the text always blinks. Lists of a page
    // or more count as the same length: how long they are is known only
    // once they are read to the end.
    void show(QList<IDItem> items, bool blink, ItemList::More more);
    void setHidden(bool hidden);
    // What reads the page of search `number` (for text) from offset on,
    // when the page before it was full; nothing after a short page.
    ItemList::More nextPage(quint64 number, const QString &text, qsizetype offset, qsizetype lastPage);

    QPointer<Library> m_library;
    ItemList *m_results;
    bool m_hidden = false;
    QTimer m_reveal;
    // The number of the newest search; a completion carrying another is
    // dropped.
    quint64 m_newest = 0;
};
