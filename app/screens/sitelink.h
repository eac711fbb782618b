// The product's web page, as the link dialog offers it: its address (a
// setting of the build), copying it to the clipboard, and opening it in the
// default browser. UI thread only.
#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

class SiteLink : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString url READ url CONSTANT)
public:
    explicit SiteLink(QObject *parent = nullptr);

    static QString url();

    // Puts the address on the clipboard.
    Q_INVOKABLE void copy() const;
    // Opens the address in the default browser. Returns the error when it
    // cannot ("Could not launch " and the address), which is printed on
    // standard error and not shown; empty on success.
    Q_INVOKABLE QString open() const;

    // The system's URL opener (tests swap it).
    std::function<bool(const QUrl &)> opener;
};
