#pragma once

#include <QFrame>

#include "core/widgets/insight_cards.h"

struct AnalyticsSummary;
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

    AsyncViewState shownState() const { return _shown; }
    // Reads today's figures and the trend again; the view on screen stays until they arrive.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _render();
    void _buildList(const AnalyticsSummary& summary);
    // The entry animation runs only on the page's first figures.
    QWidget* _buildKpiSection(const AnalyticsSummary& summary, bool wide, bool animate,
                              QWidget* parent);
    QFrame* _buildCard(const QString& title, const QString& subtitle, const QString& icon,
                       const QColor& accent, QWidget* child, QWidget* parent);
    void _renderTrend();

    ProviderContainer& _container;
    QToolButton* _refreshButton;
    QStackedWidget* _states;
    QWidget* _loading;
    QWidget* _error;
    QScrollArea* _scroll;
    QWidget* _trendHolder = nullptr;
    QVBoxLayout* _trendLayout = nullptr;
    AsyncViewState _shown = AsyncViewState::loading;
    bool _dependencyReload = false;
    bool _wide = false;
    bool _animated = false;
    bool _shownBefore = false;
};
