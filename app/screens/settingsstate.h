// The settings view's state: the index status, asked again each time the
// view is built, as the two lines the view shows. UI thread only.
#pragma once

#include "bridge/records.h"

#include "library.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>


class SettingsState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // Set once by the view before the state completes.
    Q_PROPERTY(Library *library READ library WRITE setLibrary NOTIFY libraryChanged)
    // False until the status has arrived (and for good when asking failed).
    Q_PROPERTY(bool ready READ ready NOTIFY statusChanged)
    // The line by the ball, then the line by the data set.
    Q_PROPERTY(QString ballLine READ ballLine NOTIFY statusChanged)
    Q_PROPERTY(QString datasetLine READ datasetLine NOTIFY statusChanged)
    Q_PROPERTY(QString productLine READ productLine CONSTANT)
public:
    explicit SettingsState(QObject *parent = nullptr) : QObject(parent) {}

    // "12 / B": the count in decimal, then the label.
    static QString statusLine(qint64 count, const QString &label);
    // The product's name and version.
    static QString productLine();

    Library *library() const { return m_library; }
    void setLibrary(Library *library);
    bool ready() const { return m_ready; }
    QString ballLine() const { return statusLine(m_status.count2, m_status.label2); }
    QString datasetLine() const { return statusLine(m_status.count1, m_status.label1); }

    // Asks the index for its status.
    void start();

    void classBegin() override {}
    void componentComplete() override { start(); }

signals:
    void libraryChanged();
    void statusChanged();

private:
    QPointer<Library> m_library;
    bool m_ready = false;
    astatus m_status;
};
