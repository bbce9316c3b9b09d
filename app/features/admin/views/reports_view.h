#pragma once

#include <QFrame>

class ProviderContainer;
class QLabel;
class QStackedWidget;
class QTabBar;
class QToolButton;
class TapFrame;

namespace reports_view {
class ReportTabView;
}

// The "Reports" page: sales figures for a date range the operator picks, on
// four tabs
// ("Summary", "Categories", "Staff", "Payments"), each built when first shown
// and kept. The range lives in reportDateRangeProvider; the chip at the top
// shows and changes it.
class ReportsView final : public QFrame {
    Q_OBJECT
public:
    explicit ReportsView(ProviderContainer& container, QWidget* parent = nullptr);

    void setCurrentTab(int index);
    // The tab's view once it was shown, else none.
    reports_view::ReportTabView* tab(int index) const;
    QString rangeText() const;

    // Reads every report again; the views on screen stay until the new figures
    // arrive.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* _buildHeader();
    void _showTab(int index);
    void _updateChip();
    void _pickDateRange();

    ProviderContainer& _container;
    QTabBar* _tabBar = nullptr;
    QStackedWidget* _pager = nullptr;
    QList<QWidget*> _slots;
    QList<reports_view::ReportTabView*> _tabs;
    TapFrame* _rangeChip = nullptr;
    QLabel* _rangeLabel = nullptr;
    QToolButton* _refreshButton = nullptr;
    bool _shownBefore = false;
};
