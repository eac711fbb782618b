// The application's index: the one client of the index library, and what is
// asked of it once per run (the folder list and the data directory).
//
// Built by the composition root, which keeps it for the process and hands it
// to whoever asks the index (the queries of queries.h and folders.h take it
// first). Nothing is loaded when it is built: the index library is opened at
// the first call that needs it, so start-up never waits for it; a load that
// fails is tried again at the next call.
//
// Thread: UI thread only (the client's replies resume there).
#pragma once

#include "bridge/api.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class LibraryIndex : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the application")
public:
    // `libraryPath`: the index library to open (tests open stand-ins).
    explicit LibraryIndex(QString libraryPath = utilsLibraryPath(), QObject *parent = nullptr);
    ~LibraryIndex() override;

    // The client, opening the index library at the first use. Throws
    // BridgeError when it cannot be opened; the next use tries again.
    UtilsImpl &client();
    bool isLoaded() const { return bool(m_client); }

    // The index library's folders: music, pictures, videos, then the folder
    // the index lives in. Asked once per run: callers that come while the
    // first request runs share its answer, or its failure; a failure (an
    // empty list too, NO_FOLDER) is not kept, the next call asks again.
    QCoro::Task<QStringList> folders();
    // The data directory: the last of the folders with "Vorlane" joined to
    // it. Known once the folders are.
    QCoro::Task<QString> dataDir();

    // Calls of the index library so far, and those still waiting for their
    // reply; both 0 before the library is loaded.
    qint64 openedCount() const;
    qsizetype pendingCount() const;

signals:
    // The index library was opened (its first use).
    void loaded();

private:
    struct FolderRequest;
    struct JoinRequest;

    UtilsLoader m_loader;
    std::unique_ptr<UtilsImpl> m_client;
    std::optional<QStringList> m_folders;
    // The folder request under way, joined by later callers.
    std::shared_ptr<FolderRequest> m_folderRequest;
};
