/*
 * Builds the Reports page: a header with a title, a refresh button and a date range chip, a tab
 * bar, and a pager with one empty slot per tab. A tab's ReportTabView is created the first time
 * its index is shown and then kept in _tabs, so unvisited tabs never load. The chip text is read
 * from reportDateRangeProvider and rewritten whenever that provider changes. The picker dialog
 * writes a newly chosen range back to the same provider. The refresh button, F5 and every showing
 * of the page after the first, when the range did not move, invalidate every report provider.
 */
#include "features/admin/views/reports_view.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "core/widgets/screen_ui.h"
#include "core/widgets/widget_style.h"
#include "features/admin/controllers/report_formats.h"
#include "features/admin/providers/report_date_range_provider.h"
#include "features/admin/views/report_tabs.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/date_range_picker.h"

using namespace reports_view;

namespace {

// Order matters: index i here is also the pager slot i and the tab buildReportTab(i) creates.
const QStringList kTabTitles{QStringLiteral("Summary"), QStringLiteral("Categories"),
                             QStringLiteral("Staff"), QStringLiteral("Payments")};
// The earliest day the picker lets the operator choose; the latest is today.
const QDate kFirstSelectableDay(2023, 1, 1);

} // namespace

ReportsView::ReportsView(ProviderContainer& container, QWidget* parent)
    : QFrame(parent), _container(container) {
    setObjectName(QStringLiteral("reportsView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_buildHeader());

    auto* tabStrip = new QFrame(this);
    tabStrip->setObjectName(QStringLiteral("reportsTabStrip"));
    tabStrip->setAttribute(Qt::WA_StyledBackground);
    auto* stripLayout = new QHBoxLayout(tabStrip);
    stripLayout->setContentsMargins(8, 0, 8, 0);
    _tabBar = new QTabBar(tabStrip);
    _tabBar->setObjectName(QStringLiteral("reportsTabBar"));
    _tabBar->setExpanding(false);
    _tabBar->setUsesScrollButtons(true);
    _tabBar->setDrawBase(false);
    _tabBar->setDocumentMode(true);
    for (const QString& title : kTabTitles) {
        _tabBar->addTab(title);
    }
    stripLayout->addWidget(_tabBar);
    stripLayout->addStretch();
    layout->addWidget(tabStrip);
    layout->addWidget(divider(this));

    _pager = new QStackedWidget(this);
    _pager->setObjectName(QStringLiteral("reportsPager"));
    // One slot per title, each with a layout but no tab yet. _slots and _tabs stay aligned with
    // the tab bar and pager indexes, and a null in _tabs means that tab was never shown.
    for (int i = 0; i < kTabTitles.size(); ++i) {
        auto* slot = new QWidget(_pager);
        auto* slotLayout = new QVBoxLayout(slot);
        slotLayout->setContentsMargins(0, 0, 0, 0);
        _pager->addWidget(slot);
        _slots << slot;
        _tabs << nullptr;
    }
    layout->addWidget(_pager, 1);
    // The constructor ends by showing tab 0 directly, so the first tab exists even before the
    // operator switches tabs.
    connect(_tabBar, &QTabBar::currentChanged, this, &ReportsView::_showTab);

    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // The shortcut fires only while focus is inside this page, so F5 on another page does not
    // refresh the reports.
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, &ReportsView::refresh);

    // Keeps the chip text in step with every range change, including those made by
    // followClockInReportDateRange in showEvent.
    container.listen(reportDateRangeProvider, this, [this](auto&&) { _updateChip(); });
    _updateChip();
    _showTab(0);
}

QWidget* ReportsView::_buildHeader() {
    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("reportsHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 14, 16, 10);
    row->setSpacing(8);
    auto* title = new QLabel(QStringLiteral("Reports"), header);
    title->setObjectName(QStringLiteral("reportsTitle"));
    setTextStyle(title, TextStyle::black20);
    row->addWidget(title, 1);

    _refreshButton = iconButton(QStringLiteral("refresh"), AppTheme::textPrimary(),
                                QStringLiteral("reportsRefreshButton"), header);
    _refreshButton->setToolTip(QStringLiteral("Refresh (F5)"));
    connect(_refreshButton, &QToolButton::clicked, this, &ReportsView::refresh);
    row->addWidget(_refreshButton);

    const QColor accent = ScreenColors::indigo();
    _rangeChip = new TapFrame(header);
    _rangeChip->setObjectName(QStringLiteral("reportRangeChip"));
    _rangeChip->setCursor(Qt::PointingHandCursor);
    _rangeChip->setAttribute(Qt::WA_StyledBackground);
    auto* chipRow = new QHBoxLayout(_rangeChip);
    chipRow->setContentsMargins(12, 6, 14, 6);
    chipRow->setSpacing(6);
    chipRow->addWidget(iconLabel(QStringLiteral("date_range"), accent, 16, _rangeChip));
    _rangeLabel = new QLabel(_rangeChip);
    _rangeLabel->setObjectName(QStringLiteral("reportRangeText"));
    setTextStyle(_rangeLabel, TextStyle::bold12, Tone::indigo);
    chipRow->addWidget(_rangeLabel);
    connect(_rangeChip, &TapFrame::clicked, this, &ReportsView::_pickDateRange);
    row->addWidget(_rangeChip);
    return header;
}

void ReportsView::setCurrentTab(int index) {
    _tabBar->setCurrentIndex(index);
}

ReportTabView* ReportsView::tab(int index) const {
    return index >= 0 && index < _tabs.size() ? _tabs.at(index) : nullptr;
}

QString ReportsView::rangeText() const {
    return _rangeLabel->text();
}

void ReportsView::refresh() {
    // Tabs not yet shown are only marked stale and read when first shown.
    invalidateReportTabs(_container);
}

// The first showing only records that it happened. Each later one first lets a default range
// follow the clock. It refreshes only when the range did not move, because a moved range already
// makes every built tab reload through its own range listener.
void ReportsView::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    focusShownPage(this);
    // A default range moves to today; orders written while another page was open
    // count too.
    const ReportDateRange before = _container.read(reportDateRangeProvider);
    followClockInReportDateRange(_container);
    const bool moved = !(before == _container.read(reportDateRangeProvider));
    if (_shownBefore && !moved) {
        refresh();
    }
    _shownBefore = true;
}

// Out-of-range indexes are ignored. A tab is built once, placed in its slot's layout, and reused
// on every later visit.
void ReportsView::_showTab(int index) {
    if (index < 0 || index >= _tabs.size()) {
        return;
    }
    if (!_tabs.at(index)) {
        ReportTabView* view = buildReportTab(index, _container, _slots.at(index));
        _slots.at(index)->layout()->addWidget(view);
        _tabs[index] = view;
    }
    _pager->setCurrentIndex(index);
}

void ReportsView::_updateChip() {
    _rangeLabel->setText(report_format::_rangeChipText(_container.read(reportDateRangeProvider)));
}

// The picker is preset to the current range's dates and bounded by kFirstSelectableDay and today.
// open() returns at once; the result arrives through `finished`, and WA_DeleteOnClose frees the
// dialog afterwards.
void ReportsView::_pickDateRange() {
    const ReportDateRange current = _container.read(reportDateRangeProvider);
    auto* picker = new DateRangePickerDialog(kFirstSelectableDay, QDate::currentDate(),
                                             current.start.date(), current.end.date(), this);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    connect(picker, &QDialog::finished, this, [this, picker](int result) {
        if (result != QDialog::Accepted) {
            return; // cancelled: nothing changes
        }
        // Whole days: both ends at local midnight.
        reportDateRangeProvider.set(_container,
                                    ReportDateRange{QDateTime(picker->start(), QTime(0, 0)),
                                                    QDateTime(picker->end(), QTime(0, 0)), false});
    });
    picker->open();
}
