/*
 * Copies the address set by the build to the clipboard, or opens it through a replaceable
 * function.
 */
#include "sitelink.h"

#include <QClipboard>
#include <QDebug>
#include <QDesktopServices>
#include <QGuiApplication>

namespace {
// Only web addresses go to the browser.
bool canOpen(const QUrl &url)
{
    return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}
}

SiteLink::SiteLink(QObject *parent)
    : QObject(parent)
    , opener(&QDesktopServices::openUrl)
{
}

QString SiteLink::url()
{
    return QStringLiteral(VORLANE_SITE_URL);
}

void SiteLink::copy() const
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(url());
}

QString SiteLink::open() const
{
    const QUrl address(url(), QUrl::StrictMode);
    // Tested from left to right: an invalid address or another scheme stops before the opener, and
    // an empty opener counts as a failure, since calling it would throw.
    if (canOpen(address) && opener && opener(address))
        return {};
    const QString error = QStringLiteral("Could not launch ") + url();
    qWarning().noquote() << error;
    return error;
}
