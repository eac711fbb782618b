// The tabs of the library home and the selected one.
#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// One tab: its icon (a glyph of the icon font "Customs"), its accessibility
// label (kept exactly, leading blank included) and its group view.
struct LibraryTab {
    QChar glyph;
    QString label;
    QString view;
};

// The selection controller of the home: 4 tabs, index 0 at first. The index
// is restorable under "tab_index" for as long as the process runs (there is
// no restoration across starts: the home opens on the history every time).
class LibraryTabs : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    // The tab shown before the current one. Only these two pages are built
    // (so only they ask the index) while the pages slide.
    Q_PROPERTY(int previousIndex READ previousIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(int count READ count CONSTANT)
    // Each: {glyph, label, view}.
    Q_PROPERTY(QVariantList tabs READ tabsForViews CONSTANT)
    Q_PROPERTY(double fadedOpacity READ fadedOpacity CONSTANT)
    Q_PROPERTY(int fadeDuration READ fadeDuration CONSTANT)
public:
    static constexpr const char *restorationId = "tab_index";

    explicit LibraryTabs(QObject *parent = nullptr);

    static const QList<LibraryTab> &all();
    int count() const { return int(all().size()); }
    QVariantList tabsForViews() const;
    // A tab that is not selected shows its icon at this opacity; the change
    // takes fadeDuration milliseconds.
    static double fadedOpacity() { return 0.6; }
    static int fadeDuration() { return 200; }

    int currentIndex() const { return m_index; }
    int previousIndex() const { return m_previous; }
    // Out-of-range indexes are ignored. Records the index for restoration.
    void setCurrentIndex(int index);

    // Moves to the restored index without animation (the views see
    // previousIndex equal to it).
    void restore();
    void classBegin() override {}
    void componentComplete() override { restore(); }

    // The process-wide restoration values (tests reset them).
    static void clearRestoration();

signals:
    void currentIndexChanged();

private:
    int m_index = 0;
    int m_previous = 0;
};
