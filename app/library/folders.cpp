#include "folders.h"

#include "background.h"
#include "bridge/api.h"
#include "queries.h"

#include <QCoro/QCoroSignal>
#include <QDirIterator>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHash>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QPointer>
#include <QUrl>
#include <QWindow>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <coroutine>

namespace {
// Turns the dialog's accepted() and rejected() into one awaitable signal.
class DialogOutcome : public QObject
{
    Q_OBJECT
public:
    explicit DialogOutcome(QObject *dialog)
    {
        connect(dialog, SIGNAL(accepted()), this, SLOT(accept()));
        connect(dialog, SIGNAL(rejected()), this, SLOT(reject()));
    }
signals:
    void finished(bool accepted);
private slots:
    void accept() { emit finished(true); }
    void reject() { emit finished(false); }
};

// The current strip, and how many times it has been replaced: a listing
// matched against one generation may take the strip's place only while that
// generation is still the current one. UI thread only.
struct Strip {
    ShowerList entries;
    quint64 generation = 0;
};

Strip &strip()
{
    static Strip current;
    return current;
}

QString joinPath(const QString &directory, const QString &name)
{
    return directory.endsWith(QLatin1Char('/')) ? directory + name : directory + QLatin1Char('/') + name;
}

// Awaits a pool job and resumes the waiting coroutine on this thread from
// its event loop, always after returning to it, even when the job is done
// already: what a listing delivers then comes in the same order whether the
// folder is big or small. Awaited on the UI thread only, by a coroutine that
// stays alive until it resumes.
template<typename T>
class ResultFromEventLoop
{
public:
    explicit ResultFromEventLoop(QFuture<T> future) : m_future(std::move(future)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        // The watcher reports through this thread's events, even for a job
        // that is done already.
        auto *watcher = new QFutureWatcher<T>;
        QObject::connect(watcher, &QFutureWatcherBase::finished, [watcher, waiting] {
            watcher->deleteLater();
            waiting.resume();
        });
        watcher->setFuture(m_future);
    }
    T await_resume() { return m_future.result(); }

private:
    QFuture<T> m_future;
};

// A folder's strip files matched against a strip: one entry per file, in
// the files' order, and the paths of the entries made new.
struct MatchedFolder {
    QList<TypeFile> files;
    ShowerList entries;
    QStringList newPaths;
};

// The folder's pictures and media, sorted by path in code-unit order
// (case-sensitive, so upper case first). Any thread.
QList<TypeFile> stripFiles(const QString &directory)
{
    QList<TypeFile> files = folderfiles(directory);
    files.removeIf([](const TypeFile &file) {
        return file.type() != FileType::Image && file.type() != FileType::Extra;
    });
    std::sort(files.begin(), files.end(), [](const TypeFile &a, const TypeFile &b) { return a.path() < b.path(); });
    return files;
}

// Each file keeps the entry of `previous` with its exact path (the first,
// should a path occur twice) or gets a new one. Linear in both sizes. Any
// thread: `previous` is only read, and a Shower is a plain value (its image
// source a URL), so new ones may be made here.
MatchedFolder matchFiles(QList<TypeFile> files, const ShowerList &previous)
{
    QHash<QString, ShowerPtr> byPath;
    byPath.reserve(previous.size());
    for (auto entry = previous.crbegin(); entry != previous.crend(); ++entry)
        byPath.insert((*entry)->path, *entry);

    MatchedFolder matched;
    matched.entries.reserve(files.size());
    for (const TypeFile &file : files) {
        const auto same = byPath.constFind(file.path());
        if (same != byPath.cend()) {
            matched.entries.append(*same);
        } else {
            matched.entries.append(std::make_shared<const Shower>(Shower{file.path(), file.ReadImage()}));
            matched.newPaths.append(file.path());
        }
    }
    matched.files = std::move(files);
    return matched;
}
}

void ignoreError(const QString &) {}

QList<TypeFile> folderfiles(const QString &directory)
{
    QList<TypeFile> files;
    QDir dir(directory);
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

const ShowerList &currentStrip()
{
    return strip().entries;
}

QCoro::AsyncGenerator<ShowerList> FolderShows(QString directory)
{
    co_yield strip().entries;

    // The strip may be replaced by another listing while this one runs on
    // the pool; the match is then made again against the strip that
    // replaced it, so what is set always rests on the strip it replaces.
    // (The awaited jobs are named: GCC 12 may destroy a temporary of a
    // co_await expression twice.)
    quint64 generation = strip().generation;
    ResultFromEventLoop listing(QtConcurrent::run(
        [directory, previous = strip().entries] { return matchFiles(stripFiles(directory), previous); }));
    MatchedFolder matched = co_await listing;
    while (generation != strip().generation) {
        generation = strip().generation;
        ResultFromEventLoop again(QtConcurrent::run(matchFiles, std::move(matched.files), strip().entries));
        matched = co_await again;
    }
    strip().entries = matched.entries;
    ++strip().generation;
    co_yield matched.entries;

    stripIndexing()(matched.newPaths, directory);
}

StripIndexing &stripIndexing()
{
    static StripIndexing send = indexingtask;
    return send;
}

void indexingtask(QStringList paths, QString folder)
{
    runInBackground(QStringLiteral("indexing %1 files of \"%2\"").arg(paths.size()).arg(folder),
                    [paths, folder]() -> QCoro::Task<> {
                        const QString dataDir = co_await doc();
                        co_await api().indexfromlist(dataDir, folder, paths);
                    });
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
    dialog->setParent(parent ? static_cast<QObject *>(parent) : engine);
    dialog->setObjectName(QStringLiteral("PickFilesDialog"));
    DialogOutcome outcome(dialog);
    QMetaObject::invokeMethod(dialog, "open");

    const std::optional<bool> accepted = co_await qCoro(&outcome, &DialogOutcome::finished);
    QList<TypeFile> picked;
    if (!dialog)
        co_return picked;
    const QUrl chosen = dialog->property("selectedFile").toUrl();
    if (accepted.value_or(false) && chosen.isLocalFile())
        picked.append(TypeFile(chosen.toLocalFile()));
    dialog->setParent(nullptr); // answered: no longer one of the window's dialogs
    dialog->deleteLater();
    co_return picked;
}

#include "folders.moc"

QCoro::Task<astatus> getstatus()
{
    const QString dataDir = co_await doc();
    co_return co_await api().status(dataDir);
}

QCoro::Task<QString> getlrcpath(int id)
{
    const QString dataDir = co_await doc();
    co_return co_await api().getinfo(dataDir, id);
}

QCoro::Task<> setlrcpath(int id, QString path)
{
    const QString dataDir = co_await doc();
    leave(QStringLiteral("storing the lyric path of item %1").arg(id), api().setinfo(dataDir, id, path));
}
