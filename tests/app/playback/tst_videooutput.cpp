// What a user sees: the video drawn through the libmpv render API into two
// views at once (one surface, one render), and a picture. Needs a display
// with OpenGL (Xvfb with Mesa).
#include "mediafixtures.h"
#include "playback/media.h"
#include "approot.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>

#include <clocale>

namespace {
constexpr int timeout = 20000;
using fixtures::near;
} // namespace

class TestVideoOutput : public QObject
{
    Q_OBJECT
    // The application, as the program builds it.
    Application &m_root = appRoot();

private slots:
    void initTestCase();
    void videoInBothViews();
    void picture();

private:
    QColor pixel(QPoint at) { return m_window->grabWindow().pixelColor(at); }
    void saveShot(const QString &name);

    QTemporaryDir m_dir;
    QQmlApplicationEngine m_engine;
    QQuickWindow *m_window = nullptr;
    Media *m_media = nullptr;
};

void TestVideoOutput::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_engine.addImportPath("qrc:/qt/qml");
    m_root.exposeToViews(m_engine);
    // Two previews side by side, 480 x 360 each.
    m_engine.loadData(R"(
        import QtQuick
        import Vorlane
        Window {
            width: 960; height: 360; visible: true; color: "#303030"
            Row {
                anchors.fill: parent
                NowPlayingView { height: 360 }
                NowPlayingView { height: 360 }
            }
        })");
    QCOMPARE(m_engine.rootObjects().size(), 1);
    m_window = qobject_cast<QQuickWindow *>(m_engine.rootObjects().first());
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QVERIFY2(m_window->rendererInterface()->graphicsApi() == QSGRendererInterface::OpenGL,
             "video needs an OpenGL scene graph; this window renders without it");
    m_media = m_root.media();
    m_media->session().settings.audioOutput = "null";
    m_media->setWindow(m_window);
}

void TestVideoOutput::saveShot(const QString &name)
{
    const QString dir = qEnvironmentVariable("VORLANE_BUILD_DIR", QDir::tempPath()) + "/screenshots";
    QDir().mkpath(dir);
    m_window->grabWindow().save(dir + "/" + name);
}

void TestVideoOutput::videoInBothViews()
{
    const QString clip = fixtures::video(m_dir, "clip.mp4", 320, 240, 6);
    QVERIFY(!clip.isEmpty());
    m_media->loadMedia(clip);
    QTRY_VERIFY_WITH_TIMEOUT(m_media->isplaying(), timeout);
    QTRY_COMPARE_WITH_TIMEOUT(m_media->PlayerVideoView().aspectRatio, 320.0 / 240.0, timeout);
    // Each view is 480 wide: the video is letterboxed to 480 x 360, red
    // above and blue below, in both.
    for (const int left : {0, 480}) {
        QTRY_VERIFY_WITH_TIMEOUT(near(pixel({left + 240, 90}), Qt::red), timeout);
        QTRY_VERIFY_WITH_TIMEOUT(near(pixel({left + 240, 270}), Qt::blue), timeout);
    }
    saveShot("video-two-views.png");
    m_media->stop();
    QTRY_VERIFY_WITH_TIMEOUT(!m_media->isplaying(), timeout);
}

void TestVideoOutput::picture()
{
    const QString photo = fixtures::picture(m_dir, "photo.png", "lime");
    QVERIFY(!photo.isEmpty());
    m_media->loadMedia(photo);
    QCOMPARE(m_media->PlayerVideoView().aspectRatio, 1.0);
    // A 64 x 48 picture fitted into a 360 x 360 view.
    QTRY_VERIFY_WITH_TIMEOUT(near(pixel({180, 180}), QColor(0, 255, 0)), timeout);
    QTRY_VERIFY_WITH_TIMEOUT(near(pixel({540, 180}), QColor(0, 255, 0)), timeout);
    saveShot("picture-two-views.png");
}

int main(int argc, char *argv[])
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    TestVideoOutput test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_videooutput.moc"
