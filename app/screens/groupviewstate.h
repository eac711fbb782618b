// The state behind one library tab: which of the four group views it is,
// the query it asks (anew each time the view is built, and again whenever
// the index tells that what it holds has changed), and the grid the result
// is laid out in.
#pragma once

#include "bridge/records.h"
#include "gridmetrics.h"
#include "grouprows.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

class LibraryChanges;
class LibraryIndex;

// What every card of a view is.
enum class CardKind { Image, Album, Movie };

// One of the four constant group views.
struct GroupViewConfig {
    // A query is handed the view's index and the view's key.
    using Query = std::function<QCoro::Task<GroupedList>(LibraryIndex &index, QString key)>;

    QString groupKey;
    double cardAspect = 1.0;
    // Headings and cards get the roomy inner margins (below); else none.
    bool roomy = false;
    double sidePadding = 0;
    Query query;
    CardKind card = CardKind::Image;
    // The same data asked again when the index changed (no indexing of its
    // own); unset, `query` is asked again.
    Query requery;
    // Opening an item changes what the view shows (the history's order).
    bool followsOpened = false;

    // Hist (history), Waves (albums), Hills (shows), Films (films).
    static const GroupViewConfig &Hist();
    static const GroupViewConfig &Waves();
    static const GroupViewConfig &Hills();
    static const GroupViewConfig &Films();
};

class GroupViewState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // Which view: "Hist", "Waves", "Hills" or "Films". Set once.
    Q_PROPERTY(QString instance READ instance WRITE setInstance NOTIFY configChanged)
    Q_PROPERTY(QString groupKey READ groupKey NOTIFY configChanged)
    Q_PROPERTY(int cardKind READ cardKind NOTIFY configChanged)
    Q_PROPERTY(double sidePadding READ sidePadding NOTIFY configChanged)
    Q_PROPERTY(double headingMarginLeft READ headingMargin NOTIFY configChanged)
    Q_PROPERTY(double headingMarginTop READ headingMargin NOTIFY configChanged)
    Q_PROPERTY(double headingMarginRight READ headingMargin NOTIFY configChanged)
    Q_PROPERTY(double headingMarginBottom READ headingMarginBottom NOTIFY configChanged)
    Q_PROPERTY(double cardMargin READ cardMargin NOTIFY configChanged)
    Q_PROPERTY(double cardMarginBottom READ cardMarginBottom NOTIFY configChanged)
    // The view's full width; the grid gets it less the side padding.
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(int columns READ columns NOTIFY gridChanged)
    Q_PROPERTY(double cellWidth READ cellWidth NOTIFY gridChanged)
    Q_PROPERTY(double cellHeight READ cellHeight NOTIFY gridChanged)
    Q_PROPERTY(double spacing READ spacing CONSTANT)
    Q_PROPERTY(double headingHeight READ headingHeight CONSTANT)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(GroupRows *rows READ rows CONSTANT)
    // Where the view learns that the index changed; unset, it asks once.
    Q_PROPERTY(LibraryChanges *changes READ changes WRITE setChanges NOTIFY changesChanged)
    // The index the query asks; unset, the view shows the empty state. Set
    // before the view is complete; it must outlive the view's queries.
    Q_PROPERTY(LibraryIndex *index READ index WRITE setIndex NOTIFY indexChanged)
public:
    // Loading: the query runs (a spinner). Empty: it failed, gave nothing
    // or no groups (the empty-state icon). Ready: the sections.
    enum Status { Loading, Empty, Ready };
    Q_ENUM(Status)
    enum Card { ImageCard = int(CardKind::Image), AlbumCard = int(CardKind::Album), MovideCard = int(CardKind::Movie) };
    Q_ENUM(Card)

    explicit GroupViewState(QObject *parent = nullptr);

    QString instance() const { return m_instance; }
    void setInstance(const QString &name);
    // Tests hand a view of their own.
    void setConfig(const GroupViewConfig &config);
    const GroupViewConfig &config() const { return m_config; }

    QString groupKey() const { return m_config.groupKey; }
    int cardKind() const { return int(m_config.card); }
    double sidePadding() const { return m_config.sidePadding; }
    double headingMargin() const { return m_config.roomy ? 20 : 0; }
    double headingMarginBottom() const { return m_config.roomy ? 4 : 0; }
    double cardMargin() const { return m_config.roomy ? 20 : 0; }
    double cardMarginBottom() const { return 0; }

    double width() const { return m_width; }
    void setWidth(double width);
    int columns() const { return m_grid.columns; }
    double cellWidth() const { return m_grid.cellWidth; }
    double cellHeight() const { return m_grid.cellHeight; }
    static double spacing() { return GridMetrics::spacing; }
    static double headingHeight() { return 70; }

    Status status() const { return m_status; }
    GroupRows *rows() { return &m_rows; }

    LibraryChanges *changes() const { return m_changes; }
    void setChanges(LibraryChanges *changes);
    LibraryIndex *index() const { return m_index; }
    void setIndex(LibraryIndex *index);

    // Asks the query; the view does this when it is built, showing the
    // spinner until the answer comes.
    QCoro::Task<> build();
    // Asks the query again and shows the answer in place: no spinner, rows
    // that stay the same are left standing (and the list keeps its place);
    // an equal answer changes nothing. A failure leaves the view as it is.
    // While a query runs, one more is asked when it ends.
    QCoro::Task<> refresh();
    void classBegin() override {}
    void componentComplete() override;

signals:
    void configChanged();
    void widthChanged();
    void gridChanged();
    void statusChanged();
    void changesChanged();
    void indexChanged();

private:
    // Runs the query (the requery when `again`, and for every further
    // round) until no refresh was asked meanwhile, then shows the answer.
    QCoro::Task<> ask(bool again);
    void setStatus(Status status);
    void relayout();

    QString m_instance;
    GroupViewConfig m_config;
    double m_width = 0;
    GridMetrics m_grid;
    Status m_status = Loading;
    GroupRows m_rows;
    LibraryChanges *m_changes = nullptr;
    LibraryIndex *m_index = nullptr;
    bool m_asking = false;
    bool m_askAgain = false;
};
