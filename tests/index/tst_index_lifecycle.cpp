// Loading and unloading the index library repeatedly, with calls in flight
// and folders watched: every call is answered (a cancelled one with an
// error), the library really goes away on dlclose (its threads joined, the
// watcher's too), and loading it again works.
#include "utils_client.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <dlfcn.h>

using namespace Qt::StringLiterals;

class TestIndexLifecycle : public QObject {
    Q_OBJECT

private slots:
    void loadCallUnload() {
        QTemporaryDir tmp;
        const QString folder = tmp.path() + "/music"_L1;
        QVERIFY(QDir().mkpath(folder));
        for (int i = 0; i < 50; ++i)
            QFile(folder + QStringLiteral("/%1.mp3").arg(i)).open(QIODevice::WriteOnly);
        const QString dataDir = tmp.path() + "/data"_L1;
        const QByteArray lib = UtilsClient::defaultLibraryPath().toLocal8Bit();
        for (int round = 0; round < 5; ++round) {
            UtilsClient client;
            QVERIFY2(client.isLoaded(), qPrintable(client.loadError()));
            Reply st = client.status(dataDir);
            QVERIFY2(st.ok, qPrintable(st.describe()));
            // Left in flight while the library is closed.
            auto index = reinterpret_cast<void (*)(int64_t, wire_uint_8_list *, wire_uint_8_list *)>(
                client.symbol("wire_indexfolder"));
            int64_t port = client.send([&](int64_t p) { index(p, client.text(dataDir), client.text(folder)); });
            // Waiting for a change while the folder is watched: the watch's
            // thread goes with the library, the call is cancelled. From the
            // second round on, the folder is watched before the wait is sent.
            if (round > 0)
                QVERIFY(client.waitChanges(dataDir, {folder}, -1).ok);
            int64_t waiting = client.sendWaitChanges(dataDir, {folder}, 1000000);
            QCOMPARE(client.unload(), 0);
            void *still = dlopen(lib.constData(), RTLD_NOW | RTLD_NOLOAD);
            if (still)
                dlclose(still);
            QVERIFY2(still == nullptr, "still loaded after dlclose");
            Reply r = client.wait(port, 1000); // answered before dlclose returned
            QVERIFY2(r.ok || r.code == u"cancelled"_s, qPrintable(r.describe()));
            Reply w = client.wait(waiting, 1000);
            QCOMPARE(w.code, u"cancelled"_s);
        }
    }
};

QTEST_GUILESS_MAIN(TestIndexLifecycle)
#include "tst_index_lifecycle.moc"
