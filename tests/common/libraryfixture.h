// Test helper: a generated media library in a temporary home, with the
// user's folders and data directory pointing into it, for tests that run
// against the real index library.
#pragma once

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QDate>

#include <stdexcept>

namespace testsupport {

class LibraryFixture
{
public:
    // Makes the media with the index library's fixture script. The folders:
    // home/Music (albums), home/Pictures, home/Videos, outside/.
    LibraryFixture()
    {
        if (!m_dir.isValid())
            throw std::runtime_error("no temporary folder");
        const QString script = QStringLiteral(VORLANE_SOURCE_DIR "/tests/index/make-fixture.sh");
        QProcess make;
        make.setProcessChannelMode(QProcess::ForwardedChannels);
        make.start(QStringLiteral("bash"), {script, m_dir.path(), QString::number(QDate::currentDate().year())});
        if (!make.waitForFinished(180000) || make.exitCode() != 0)
            throw std::runtime_error("the fixture script failed");
        qputenv("HOME", home().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home() + QStringLiteral("/.config")).toUtf8());
        qputenv("XDG_DATA_HOME", (home() + QStringLiteral("/.local/share")).toUtf8());
    }

    QString path() const { return m_dir.path(); }
    QString home() const { return m_dir.filePath(QStringLiteral("home")); }
    QString music() const { return home() + QStringLiteral("/Music"); }
    QString pictures() const { return home() + QStringLiteral("/Pictures"); }
    QString videos() const { return home() + QStringLiteral("/Videos"); }
    QString outside() const { return m_dir.filePath(QStringLiteral("outside")); }

    // Runs ffmpeg with the given arguments; true on success.
    static bool ffmpeg(const QStringList &args)
    {
        QProcess run;
        run.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
        return run.waitForFinished(180000) && run.exitCode() == 0;
    }

private:
    QTemporaryDir m_dir;
};

}
