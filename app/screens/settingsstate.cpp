/*
 * Asks the library for the index status when the QML object completes and keeps the answer, from
 * which both lines are formatted at each read. The library has to be set by then, since setting it
 * later only emits libraryChanged() and asks nothing.
 */
#include "settingsstate.h"

#include "library.h"

#include "whenanswered.h"

QString SettingsState::statusLine(qint64 count, const QString &label)
{
    return QString::number(count) + QStringLiteral(" / ") + label;
}

QString SettingsState::productLine()
{
    return QStringLiteral("Vorlane v" VORLANE_VERSION);
}

void SettingsState::setLibrary(Library *library)
{
    if (m_library == library)
        return;
    m_library = library;
    emit libraryChanged();
}

void SettingsState::start()
{
    if (!m_library || !m_library->status)
        return;
    // A failed request leaves the spinner in place.
    whenAnswered(QPointer(this), m_library->status(), [](SettingsState *self, std::optional<astatus> status) {
        if (!status)
            return;
        self->m_status = std::move(*status);
        self->m_ready = true;
        emit self->statusChanged();
    });
}
