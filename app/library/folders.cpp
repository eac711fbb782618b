/*
 * Lists a folder's files, sends files to the index in the background and runs a one-file open
 * dialog as a coroutine. The calls that go to the index share one path: they await the data
 * directory from LibraryIndex, then pass it first in a request to its client. Texts and lists are
 * taken by value because these coroutines suspend, while the LibraryIndex is held by reference and
 * must stay alive until they end.
 */
#include "folders.h"

#include "background.h"
#include "libraryindex.h"
#include "outsidepaths.h"

#include <QCoro/QCoroSignal>
#include <QDirIterator>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QPointer>
#include <QUrl>
#include <QWindow>


namespace {
// Turns the dialog's accepted() and rejected() into one awaitable signal.
class DialogOutcome : public QObject
{
    Q_OBJECT
public:
    explicit DialogOutcome(QObject *dialog)
    {
        // The dialog is known here only as a QObject made from QML, so its signals are connected
        // by name at run time.
        connect(dialog, SIGNAL(accepted()), this, SLOT(accept()));
        connect(dialog, SIGNAL(rejected()), this, SLOT(reject()));
    }
signals:
    void finished(bool accepted);
private slots:
    void accept() { emit finished(true); }
    void reject() { emit finished(false); }
};

QString joinPath(const QString &directory, const QString &name)
{
    // Avoids a doubled separator at a root: "/" and "a.mp3" give "/a.mp3", while "/m" gives
    // "/m/a.mp3".
    return directory.endsWith(QLatin1Char('/')) ? directory + name : directory + QLatin1Char('/') + name;
}

}

void ignoreError(const QString &) {}

QList<TypeFile> folderfiles(const QString &directory)
{
    QList<TypeFile> files;
    QDir dir(directory);
    // A missing or unreadable folder gives the same empty list as a folder without files.
    if (!dir.exists() || !dir.isReadable()) {
        ignoreError(QStringLiteral("cannot list %1").arg(directory));
        return files;
    }
    QDirIterator entries(directory, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        TypeFile file(joinPath(directory, entries.fileName()));
        if (file.type() != FileType::Unknown)
            files.append(std::move(file));
    }
    return files;
}

namespace {
QCoro::Task<> indexFiles(LibraryIndex &index, QStringList paths, QString folder)
{
    const QString dataDir = co_await index.dataDir();
    co_await index.client().indexfromlist(dataDir, folder, paths);
}
}

void indexingtask(LibraryIndex &index, QStringList paths, QString folder)
{
    // The lambda is no coroutine itself: it copies its captures into indexFiles's own parameters,
    // which last across the suspensions there.
    runInBackground(QStringLiteral("indexing %1 files of \"%2\"").arg(paths.size()).arg(folder),
                    [index = &index, paths, folder] { return indexFiles(*index, paths, folder); });
}

QCoro::Task<QList<TypeFile>> PickFiles(QQmlEngine *engine, QWindow *parent)
{
    QQmlComponent component(engine);
    component.setData("import QtQuick.Dialogs\nFileDialog { fileMode: FileDialog.OpenFile }", QUrl());
    // Owned by the window it belongs to (so it can be found there), deleted
    // once answered.
    QPointer<QObject> dialog = component.createWithInitialProperties(
        {{QStringLiteral("parentWindow"), QVariant::fromValue(parent)}});
    if (!dialog)
        throw std::runtime_error(component.errorString().toStdString());
    // Without a window the engine becomes the parent, so the dialog has an owner while the
    // coroutine waits.
    dialog->setParent(parent ? static_cast<QObject *>(parent) : engine);
    dialog->setObjectName(QStringLiteral("PickFilesDialog"));
    DialogOutcome outcome(dialog);
    QMetaObject::invokeMethod(dialog, "open");

    const std::optional<bool> accepted = co_await qCoro(&outcome, &DialogOutcome::finished);
    QList<TypeFile> picked;
    // The QPointer reads null if the dialog was deleted by the time the coroutine resumes; nothing
    // is picked then.
    if (!dialog)
        co_return picked;
    const QUrl chosen = dialog->property("selectedFile").toUrl();
    // A rejected dialog, a missing answer or a URL that is not a local file leaves the list empty.
    if (accepted.value_or(false) && chosen.isLocalFile())
        picked.append(TypeFile(pathFromOutside(chosen)));
    dialog->setParent(nullptr); // answered: no longer one of the window's dialogs
    dialog->deleteLater();
    co_return picked;
}

#include "folders.moc"

QCoro::Task<astatus> getstatus(LibraryIndex &index)
{
    const QString dataDir = co_await index.dataDir();
    co_return co_await index.client().status(dataDir);
}

QCoro::Task<QString> getlrcpath(LibraryIndex &index, int id)
{
    const QString dataDir = co_await index.dataDir();
    co_return co_await index.client().getinfo(dataDir, id);
}

QCoro::Task<> setlrcpath(LibraryIndex &index, int id, QString path)
{
    const QString dataDir = co_await index.dataDir();
    co_await index.client().setinfo(dataDir, id, path);
}
