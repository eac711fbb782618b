// A small window that, when pressed, drags the files named on its command
// line (as file URLs, offering copy and link) and prints the action the
// target took: "dropped: link", "dropped: copy" or "dropped: none". With
// --text it also carries that text. For end-to-end tests of drops from
// another program.
#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QRasterWindow>
#include <QUrl>

#include <cstdio>

class DragSource : public QRasterWindow
{
public:
    DragSource(QList<QUrl> urls, QString text) : m_urls(std::move(urls)), m_text(std::move(text)) {}

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRect(QPoint(0, 0), size()), QColor(0, 160, 0)); }

    void mousePressEvent(QMouseEvent *) override
    {
        auto *data = new QMimeData;
        data->setUrls(m_urls);
        if (!m_text.isEmpty())
            data->setText(m_text);
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
        const char *name = action == Qt::LinkAction ? "link" : action == Qt::CopyAction ? "copy" : "none";
        std::printf("dropped: %s\n", name);
        std::fflush(stdout);
    }

private:
    QList<QUrl> m_urls;
    QString m_text;
};

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    QString text;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--text")); at >= 0 && at + 1 < arguments.size()) {
        text = arguments.at(at + 1);
        arguments.remove(at, 2);
    }
    QList<QUrl> urls;
    for (const QString &path : arguments)
        urls << QUrl::fromLocalFile(path);
    DragSource window(urls, text);
    window.setTitle(QStringLiteral("dragsource"));
    window.setGeometry(0, 0, 160, 160);
    window.setFlag(Qt::WindowStaysOnTopHint);
    window.show();
    return app.exec();
}
