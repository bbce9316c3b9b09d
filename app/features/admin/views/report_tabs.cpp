/*
 * Builds the four tabs of the reports page and the cards they are made of. Each tab is a
 * ReportTabView fed by a ProviderReportSource, which wraps one FutureProvider and reduces its
 * AsyncValue to loading, value and error flags, an emptiness test and a content builder. Every
 * provider update emits `changed`, and the view then re-reads the flags. The view keeps a stacked
 * widget of loading, error, optional empty and scrolled data pages, and picks one through
 * asyncViewState. It rebuilds the content when figures arrive or when the width crosses the wide
 * threshold. Listeners on the date range and branch providers mark a dependency reload, so the
 * loading page replaces the old figures instead of keeping them.
 */
#include "features/admin/views/report_tabs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/utils/responsive.h"
#include "core/widgets/card_parts.h"
#include "core/widgets/figure_label.h"
#include "core/widgets/retry_state.h"
#include "core/widgets/screen_ui.h"
#include "core/widgets/widget_style.h"
#include "features/admin/controllers/report_formats.h"
#include "features/admin/providers/reports_provider.h"
#include "features/admin/views/report_charts.h"

using namespace report_format;

namespace reports_view {
namespace {

// Gives every tab's content the same 16-pixel margin. Spacing is zero, so each gap between
// sections comes from an explicit addSpacing call.
QVBoxLayout* tabColumn(QWidget* content) {
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    return column;
}

// The three figure cards always appear. Each chart appears only when its list has rows. With both
// lists empty, no chart row or spacing is added, which is why the summary tab never needs an empty
// page.
QWidget* summaryContent(const DateRangeSummary& summary, QWidget* parent, bool wide) {
    auto* content = new QWidget(parent);
    QVBoxLayout* column = tabColumn(content);

    QFrame* revenue =
        statCard(QStringLiteral("payments"), QStringLiteral("Revenue"),
                 rupeeSign() + _fmtNum(summary.revenue), ScreenColors::green(), content);
    QFrame* orders = statCard(QStringLiteral("receipt_long"), QStringLiteral("Orders"),
                              QString::number(summary.orderCount), ScreenColors::indigo(), content);
    QFrame* average =
        statCard(QStringLiteral("trending_up"), QStringLiteral("Avg Order"),
                 rupeeSign() + _fmtNum(summary.avgOrderValue), ScreenColors::amber(), content);
    auto* stats = new QGridLayout;
    stats->setSpacing(12);
    // Wide puts all three cards on one row, with column 2 stretched like columns 0 and 1, giving
    // three equal thirds. Narrow keeps two equal columns and drops Avg Order to a second row under
    // Revenue.
    if (wide) {
        stats->addWidget(revenue, 0, 0);
        stats->addWidget(orders, 0, 1);
        stats->addWidget(average, 0, 2);
        stats->setColumnStretch(2, 1);
    } else {
        stats->addWidget(revenue, 0, 0);
        stats->addWidget(orders, 0, 1);
        stats->addWidget(average, 1, 0);
    }
    stats->setColumnStretch(0, 1);
    stats->setColumnStretch(1, 1);
    column->addLayout(stats);

    QWidget* topItems = nullptr;
    QWidget* orderTypes = nullptr;
    if (!summary.topItems.isEmpty()) {
        topItems = chartCard(QStringLiteral("Top Selling Items"),
                             new TopItemsBarChart(summary.topItems), content);
    }
    if (!summary.orderTypeBreakdown.isEmpty()) {
        orderTypes =
            chartCard(QStringLiteral("Order Types"),
                      ReportRing::orderTypes(summary.orderTypeBreakdown, nullptr), content);
    }
    // Either chart may be null here; the pair row and its 24-pixel gap are added only when at
    // least one of them exists.
    if (topItems || orderTypes) {
        column->addSpacing(24);
        column->addLayout(cardPair(topItems, orderTypes, wide, 3, 2));
    }
    column->addStretch();
    return content;
}

// Shared by the category, staff and payment tabs. The first two cards go side by side through
// cardPair with equal weights 1 and 1, the third spans the column below them, and the final
// stretch keeps the cards at the top when they are shorter than the scroll area.
QWidget* threeCards(QWidget* content, QFrame* first, QFrame* second, QFrame* third, bool wide) {
    QVBoxLayout* column = tabColumn(content);
    column->addLayout(cardPair(first, second, wide, 1, 1));
    column->addSpacing(16);
    column->addWidget(third);
    column->addStretch();
    return content;
}

// Reached only with rows: the category tab has an empty message, so _showData shows the empty page
// instead of building when emptyList is true.
QWidget* categoryContent(const QList<CategoryPerformance>& rows, QWidget* parent, bool wide) {
    auto* content = new QWidget(parent);
    return threeCards(content,
                      chartCard(QStringLiteral("Revenue by Category"),
                                new CategoryRevenueBarChart(rows), content),
                      // The count of a category is the units sold in it, not its orders.
                      chartCard(QStringLiteral("Items Sold by Category"),
                                ReportRing::categoryItems(rows, nullptr), content),
                      chartCard(QStringLiteral("Category Breakdown"),
                                ReportRankedList::categories(rows, nullptr), content),
                      wide);
}

QWidget* staffContent(const QList<StaffPerformance>& rows, QWidget* parent, bool wide) {
    auto* content = new QWidget(parent);
    return threeCards(
        content,
        chartCard(QStringLiteral("Revenue by Staff"), new StaffRevenueBarChart(rows), content),
        chartCard(QStringLiteral("Orders by Staff"), ReportRing::staffOrders(rows, nullptr),
                  content),
        chartCard(QStringLiteral("Staff Leaderboard"), ReportRankedList::staff(rows, nullptr),
                  content),
        wide);
}

QWidget* paymentContent(const QList<PaymentMethodReport>& rows, QWidget* parent, bool wide) {
    auto* content = new QWidget(parent);
    return threeCards(
        content,
        chartCard(QStringLiteral("Payment Share"), ReportRing::paymentShare(rows, nullptr),
                  content),
        chartCard(QStringLiteral("Transaction Volume"), new PaymentVolumeBarChart(rows), content),
        chartCard(QStringLiteral("Payment Details"), ReportRankedList::payments(rows, nullptr),
                  content),
        wide);
}

// A report provider whose value is a `T`, shown by `content`.
template <typename T> class ProviderReportSource final : public ReportSource {
public:
    using IsEmpty = bool (*)(const T&);
    using Content = QWidget* (*)(const T&, QWidget* parent, bool wide);

    // The listener is owned through `this`, so it goes away with the source. It ignores the
    // AsyncValue it receives; the view asks flags(), isEmpty() and build() afterwards, and each of
    // them reads the provider again.
    ProviderReportSource(ProviderContainer& container, const FutureProvider<T>& provider,
                         IsEmpty isEmpty, Content content)
        : _container(container), _provider(provider), _isEmpty(isEmpty), _content(content) {
        container.listen(provider, this, [this](const AsyncValue<T>&) { Q_EMIT changed(); });
    }

    // All three booleans come from one read of the AsyncValue. _render treats a value that is
    // loading again as a refresh, and keeps the old figures for it.
    Flags flags() const override {
        const AsyncValue<T> value = _container.read(_provider);
        return Flags{value.isLoading(), value.hasValue(), value.hasError()};
    }
    // Both isEmpty and build call value() directly, so they may only be asked while hasValue
    // holds, as _showData does after _render has chosen the data state.
    bool isEmpty() const override { return _isEmpty(_container.read(_provider).value()); }
    QWidget* build(QWidget* parent, bool wide) const override {
        return _content(_container.read(_provider).value(), parent, wide);
    }
    void invalidate() override { _container.invalidate(_provider); }

private:
    // Both references must outlive the source; the provider in particular is held by reference,
    // not copied.
    ProviderContainer& _container;
    const FutureProvider<T>& _provider;
    IsEmpty _isEmpty;
    Content _content;
};

// Deduces T from the provider so callers need not spell out ProviderReportSource<T>. The returned
// object has no parent until ReportTabView takes it as its child.
template <typename T>
ReportSource* sourceOf(ProviderContainer& container, const FutureProvider<T>& provider,
                       typename ProviderReportSource<T>::IsEmpty isEmpty,
                       typename ProviderReportSource<T>::Content content) {
    return new ProviderReportSource<T>(container, provider, isEmpty, content);
}

// A function template, so each instantiation converts to the plain IsEmpty function pointer, which
// a capturing lambda could not.
template <typename T> bool emptyList(const QList<T>& rows) {
    return rows.isEmpty();
}

} // namespace

// Reparents `child` into the card, so callers may create it with no parent, as the ReportRing and
// ReportRankedList factories are called with nullptr. The title is kept both as the heading label
// and as the frame's cardTitle property.
QFrame* chartCard(const QString& title, QWidget* child, QWidget* parent) {
    QFrame* card =
        insightCardFrame(QStringLiteral("chartCard"), InsightCardCorners::regular, parent);
    card->setProperty("cardTitle", title);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* heading = new QLabel(title, card);
    heading->setObjectName(QStringLiteral("chartCardTitle"));
    setTextStyle(heading, TextStyle::extraBold15);
    column->addWidget(heading);
    column->addSpacing(16);
    child->setParent(card);
    column->addWidget(child);
    return card;
}

QFrame* statCard(const QString& iconName, const QString& label, const QString& value,
                 const QColor& accent, QWidget* parent) {
    QFrame* card =
        insightCardFrame(QStringLiteral("statCard"), InsightCardCorners::regular, parent);
    card->setProperty("statLabel", label);
    // The cards of a row share it evenly whatever their figures; a long one is drawn smaller.
    card->setSizePolicy(QSizePolicy::Ignored, card->sizePolicy().verticalPolicy());
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(accentIconTile(iconName, accent, 18, 8, 0.10, card), 0, Qt::AlignLeft);
    column->addSpacing(12);
    auto* valueLabel = new FigureLabel(value, card); // drawn smaller in a narrow card, never cut
    valueLabel->setObjectName(QStringLiteral("statValue"));
    setTextStyle(valueLabel, TextStyle::black22);
    column->addWidget(valueLabel);
    column->addSpacing(2);
    auto* caption = new QLabel(label, card);
    caption->setObjectName(QStringLiteral("statLabel"));
    setTextStyle(caption, TextStyle::semibold12, Tone::secondary);
    column->addWidget(caption);
    return card;
}

// ---- The tab view ----

ReportTabView::ReportTabView(ProviderContainer& container, const QString& objectName,
                             const QString& errorMessage, std::optional<QString> emptyMessage,
                             ReportSource* source, QWidget* parent)
    : QWidget(parent)
    , _source(source)
    , _errorMessage(errorMessage)
    , _emptyMessage(std::move(emptyMessage))
    , _states(new QStackedWidget(this)) {
    setObjectName(objectName);
    // As a child, the source is deleted with the view, and the `changed` connection made below
    // ends with them.
    _source->setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_states);

    // The loading page is added first, so the stack starts on it before _render picks the real
    // state.
    _loading = loadingState(_states);
    _loading->setObjectName(QStringLiteral("reportLoading"));
    _states->addWidget(_loading);
    // Retry only invalidates the provider. The resulting provider update comes back through
    // `changed` into _render, which then shows the loading or error page again.
    _error = retryState(
        QStringLiteral("reportError"), QStringLiteral("error_outline"), AppTheme::errorColor(),
        errorMessage, QStringLiteral("reportRetryButton"), [this] { refresh(); }, _states);
    _states->addWidget(_error);
    // Only tabs given an empty message get an empty page. The summary tab has none, so showsEmpty
    // stays false there and _showData always builds its content.
    if (_emptyMessage) {
        _empty = messageState(QStringLiteral("reportEmpty"), QStringLiteral("bar_chart"),
                              *_emptyMessage, _states);
        _states->addWidget(_empty);
    }
    _dataScroll = plainScroll(_states);
    _dataScroll->setObjectName(QStringLiteral("reportData"));
    _states->addWidget(_dataScroll);

    // A new range or branch reloads with the loading view. The provider, invalidated right
    // after, announces the reload itself.
    const auto reload = [this](auto&&) { _dependencyReload = true; };
    container.listen(reportDateRangeProvider, this, reload);
    container.listen(currentBranchProvider, this, reload);
    // Source updates re-render. The first render below is called directly, because no update has
    // happened yet.
    connect(_source, &ReportSource::changed, this, &ReportTabView::_render);
    // Set here as well because the first _render may stop at loading or error without reaching
    // _showData, and resizeEvent compares against this value.
    _wide = isWide(this);
    _render();
}

bool ReportTabView::showsEmpty() const {
    return _empty && _states->currentWidget() == _empty;
}

void ReportTabView::refresh() {
    _source->invalidate();
}

// Rebuilds only when the width crosses the wide threshold while the data state is shown. Resizes
// within the same width class keep the built widgets. If the empty page is up, _showData simply
// selects it again.
void ReportTabView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (isWide(this) != _wide && _shown == AsyncViewState::data) {
        _showData();
    }
}

// Example: a new range sets _dependencyReload. The invalidated provider then reports loading with
// the old value, and asyncViewState, given the flag, yields the loading page. When the load ends,
// the flag is cleared and the data or error page follows.
void ReportTabView::_render() {
    const ReportSource::Flags flags = _source->flags();
    // Cleared only once loading stops, whether the load succeeded or failed. Later refreshes, with
    // the flag false, keep the figures on screen.
    if (!flags.isLoading) {
        _dependencyReload = false;
    }
    _shown = asyncViewState(flags.isLoading, flags.hasValue, flags.hasError, _dependencyReload);
    switch (_shown) {
    case AsyncViewState::loading:
        _states->setCurrentWidget(_loading);
        break;
    case AsyncViewState::error:
        _states->setCurrentWidget(_error);
        break;
    case AsyncViewState::data:
        if (flags.isLoading) {
            return; // a refresh: the figures on screen stay until the new ones arrive
        }
        _showData();
        break;
    }
}

void ReportTabView::_showData() {
    // The empty page wins only on tabs that have one. isEmpty is asked here, after the data state
    // was chosen, so a value exists.
    if (_empty && _source->isEmpty()) {
        _states->setCurrentWidget(_empty);
        return;
    }
    _wide = isWide(this);
    // The content is rebuilt from scratch: setWidget replaces the old content, which QScrollArea
    // deletes. The vertical position is saved before and restored after, so a refresh or a width
    // change keeps the reader's place.
    const int scrolled = _dataScroll->verticalScrollBar()->value();
    QWidget* content = _source->build(_dataScroll, _wide);
    _dataScroll->setWidget(content);
    // Turned off so the scroll area's own background shows behind the cards.
    content->setAutoFillBackground(false);
    _states->setCurrentWidget(_dataScroll);
    _dataScroll->verticalScrollBar()->setValue(scrolled);
}

// Indexes 0, 1 and 2 give summary, categories and staff; any other index, negative ones included,
// gives payments. Only the summary tab has no empty message, and its emptiness test always answers
// false.
ReportTabView* buildReportTab(int index, ProviderContainer& container, QWidget* parent) {
    switch (index) {
    case 0:
        return new ReportTabView(container, QStringLiteral("summaryTab"),
                                 QStringLiteral("Failed to load summary"), std::nullopt,
                                 sourceOf<DateRangeSummary>(
                                     container, reportSummaryProvider,
                                     [](const DateRangeSummary&) { return false; }, summaryContent),
                                 parent);
    case 1:
        return new ReportTabView(
            container, QStringLiteral("categoriesTab"), QStringLiteral("Failed to load categories"),
            QStringLiteral("No category data"),
            sourceOf<QList<CategoryPerformance>>(container, categoryPerformanceProvider,
                                                 emptyList<CategoryPerformance>, categoryContent),
            parent);
    case 2:
        return new ReportTabView(
            container, QStringLiteral("staffTab"), QStringLiteral("Failed to load staff"),
            QStringLiteral("No staff data"),
            sourceOf<QList<StaffPerformance>>(container, staffPerformanceProvider,
                                              emptyList<StaffPerformance>, staffContent),
            parent);
    default:
        return new ReportTabView(
            container, QStringLiteral("paymentsTab"), QStringLiteral("Failed to load payments"),
            QStringLiteral("No payment data"),
            sourceOf<QList<PaymentMethodReport>>(container, paymentMethodsReportProvider,
                                                 emptyList<PaymentMethodReport>, paymentContent),
            parent);
    }
}

// Invalidates all four providers whether or not their tab was ever built, so every tab reads fresh
// figures when next shown.
void invalidateReportTabs(ProviderContainer& container) {
    container.invalidate(reportSummaryProvider);
    container.invalidate(categoryPerformanceProvider);
    container.invalidate(staffPerformanceProvider);
    container.invalidate(paymentMethodsReportProvider);
}

} // namespace reports_view
