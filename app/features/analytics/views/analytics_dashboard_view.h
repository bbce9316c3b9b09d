#pragma once

#include <QFrame>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>

#include "core/widgets/insight_cards.h"
#include "features/analytics/models/analytics_summary.h"

class BreakpointWatcher;
class ProviderContainer;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The "Dashboard" page: today's four key figures, then the chart cards (sales trend, hourly
// traffic, payment methods, order types, top sellers, category revenue, staff). It reads the
// summary and the trend providers and reads them again when shown again, on "Refresh" or F5.
class AnalyticsDashboardView final : public QFrame {
    Q_OBJECT
public:
    explicit AnalyticsDashboardView(ProviderContainer& container, QWidget* parent = nullptr);
    ~AnalyticsDashboardView() override;

    AsyncViewState shownState() const { return _shown; }
    // Reads today's figures and the trend again; the view on screen stays until they arrive.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // A page of figures made off screen a part at a time, each part in its own turn of the event
    // loop, so that no turn blocks the window long; it takes the place of the page on screen
    // once whole.
    struct Build;

    void _render();
    void _buildList(const AnalyticsSummary& summary);
    void _buildNextPart();
    void _showBuild();
    // The entry animation runs only on the page's first figures.
    QWidget* _buildKpiSection(const AnalyticsSummary& summary, bool wide, QWidget* parent,
                              QList<QWidget*>& entering);
    QFrame* _buildCard(const QString& title, const QString& subtitle, const QString& icon,
                       const QColor& accent, QWidget* child, QWidget* parent);
    void _renderTrend();
    void _clearTrend(); // takes the holder's widgets away, the kept chart aside

    ProviderContainer& _container;
    BreakpointWatcher* _widths;
    QToolButton* _refreshButton;
    QStackedWidget* _states;
    QWidget* _loading;
    QWidget* _error;
    QScrollArea* _scroll;
    QVBoxLayout* _pages;
    QWidget* _trendHolder = nullptr;
    QVBoxLayout* _trendLayout = nullptr;
    QPointer<QWidget> _trendChart; // the last trend drawn, and its points
    QList<SalesTrendPoint> _trendPoints;
    std::unique_ptr<Build> _build;
    QTimer _buildTimer;                     // the next part of the build
    std::optional<AnalyticsSummary> _built; // the figures on screen
    AsyncViewState _shown = AsyncViewState::loading;
    bool _dependencyReload = false;
    bool _wide = false;
    bool _animated = false;
    bool _shownBefore = false;
};
