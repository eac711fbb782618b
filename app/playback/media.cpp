#include "media.h"

#include "shell/application.h"

Media *Media::create(QQmlEngine *, QJSEngine *)
{
    return Application::instance().media();
}

void Media::loadMedia(const QString &)
{
    // Nothing opens files until the player is built.
}

void Media::MuteEverything()
{
    if (m_mainWindow)
        m_mainWindow->showMinimized();
}
