/*
 * Shows today's dashboard: a refresh button above a stack holding a loading view, an error view
 * with retry, and a scrolling area of figures. Provider listeners drive _render for the summary
 * and _renderTrend for the trend. New figures start a Build through _buildList; a zero-interval
 * timer advances it one section per event-loop turn on a page beside the shown one, and _showBuild
 * then swaps it in while keeping the scroll position. The trend chart is placed on its own in the
 * current page's holder and moves between pages while its points are unchanged. Only the first
 * page shown animates.
 */
#include "features/analytics/views/analytics_dashboard_view.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/theme/app_theme.h"
#include "core/utils/performance_utils.h"
#include "core/utils/responsive.h"
#include "core/widgets/breakpoint_watcher.h"
#include "core/widgets/card_parts.h"
#include "core/widgets/clear_layout.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/entrance_animation.h"
#include "core/widgets/figure_label.h"
#include "core/widgets/retry_state.h"
#include "core/widgets/screen_ui.h"
#include "core/widgets/widget_style.h"
#include "features/admin/providers/branch_provider.h"
#include "features/analytics/providers/analytics_provider.h"
#include "features/analytics/views/dashboard_charts.h"
#include "features/analytics/views/dashboard_figures.h"
#include "platform/widgets/circular_progress_indicator.h"
#include "platform/widgets/wrap_row.h"

using namespace dashboard_figures;
using namespace dashboard_view;

namespace {

// Durations in milliseconds: the card fade, each figure card's slide, and the gap between the
// starts of successive figure cards.
constexpr int kCardFadeMs = 400;
constexpr int kKpiEntryMs = 300;
constexpr int kKpiStaggerMs = 80;

// Holds a figure card so that it can slide up into place while the layout keeps its slot.
class EntryBox final : public QWidget {
public:
    // Takes the card over as its child and copies its size policy, so the layout treats the box
    // just as it would the card.
    EntryBox(QWidget* child, QWidget* parent) : QWidget(parent), _child(child) {
        child->setParent(this);
        setSizePolicy(child->sizePolicy());
    }
    QSize sizeHint() const override { return _child->sizeHint(); }
    QSize minimumSizeHint() const override { return _child->minimumSizeHint(); }
    // A narrow card is taller: its badge goes under the icon.
    bool hasHeightForWidth() const override { return _child->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return _child->heightForWidth(width); }
    void setOffset(double fraction) {
        _offset = fraction;
        _place();
    }

protected:
    void resizeEvent(QResizeEvent*) override { _place(); }

private:
    // The child keeps the box's full size but starts lower by the offset. For example, in a box
    // 100 px high an offset of 0.15 puts it at y 15, with its bottom cut off by the box until the
    // offset returns to 0.
    void _place() { _child->setGeometry(0, int(_offset * height()), width(), height()); }
    QWidget* _child;
    double _offset = 0;
};

// Fades the box in while it slides up from 15 % of its height, after `delayMs`.
void enter(EntryBox* box, int delayMs) {
    // The transparent effect and the 0.15 offset are set at once, so during the delay the box is
    // invisible and lowered rather than briefly showing in place.
    auto* effect = new QGraphicsOpacityEffect(box);
    effect->setOpacity(0);
    box->setGraphicsEffect(effect);
    box->setOffset(0.15);
    auto* animation = new QVariantAnimation(box);
    animation->setDuration(kKpiEntryMs);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(QEasingCurve::Linear);
    // A QPointer because setting another effect on the box deletes this one; the lambdas then
    // leave it alone.
    QPointer<QGraphicsOpacityEffect> ownEffect = effect;
    QObject::connect(animation, &QVariantAnimation::valueChanged, box,
                     [box, ownEffect](const QVariant& value) {
                         // t runs linearly from 0 to 1. At t 0.5 the box is half transparent and
                         // sits 0.075 of its height low.
                         const double t = value.toDouble();
                         box->setOffset(0.15 * (1 - t));
                         if (ownEffect) {
                             ownEffect->setOpacity(t);
                         }
                     });
    // The effect is removed in a later turn, and only if it is still this box's; removing it
    // deletes it, so the card is then drawn without it.
    QObject::connect(animation, &QVariantAnimation::finished, box, [box, ownEffect] {
        QMetaObject::invokeMethod(
            box,
            [box, ownEffect] {
                if (ownEffect && box->graphicsEffect() == ownEffect) {
                    box->setGraphicsEffect(nullptr);
                }
            },
            Qt::QueuedConnection);
    });
    // The timer is tied to the animation, so if the box, and with it the animation, is gone before
    // the delay passes, nothing starts. The animation deletes itself once it stops.
    QTimer::singleShot(delayMs, animation,
                       [animation] { animation->start(QAbstractAnimation::DeleteWhenStopped); });
}

QFrame* kpiCard(const KpiData& data, QWidget* parent) {
    QFrame* card = insightCardFrame(QStringLiteral("kpiCard"), InsightCardCorners::regular, parent);
    card->setProperty("kpiLabel", data.label);
    // The four cards share their row evenly whatever their texts; the badge and the label give
    // way and the figure is drawn smaller, so a card never pushes the row past the page.
    card->setSizePolicy(QSizePolicy::Ignored, card->sizePolicy().verticalPolicy());
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The badge stands at the far right beside the icon, or under it when a narrow card has no
    // room for it there, rather than being cut.
    auto* top = new WrapRow(8, card);
    top->add(accentIconTile(data.icon, data.accent, 16, 8, 0.12, card));
    auto* badge = new ElidedLabel(data.badge, card);
    badge->setObjectName(QStringLiteral("kpiBadge"));
    badge->setProperty("badgeColour", data.accent);
    // The badge text uses the accent at full strength over the same accent at 8 % alpha. HexArgb
    // keeps that alpha in the style sheet.
    badge->setStyleSheet(
        QStringLiteral("color: %1; font-size: 9px; font-weight: 700; "
                       "background-color: %2; border-radius: 8px; "
                       "padding: 3px 8px;")
            .arg(data.accent.name(),
                 ScreenColors::withAlpha(data.accent, 0.08).name(QColor::HexArgb)));
    top->addAtEnd(badge);
    column->addWidget(top);
    column->addSpacing(12);
    // An amount is drawn smaller rather than cut.
    auto* value = new FigureLabel(data.value, card);
    value->setObjectName(QStringLiteral("kpiValue"));
    setTextStyle(value, TextStyle::black22);
    column->addWidget(value);
    column->addSpacing(2);
    auto* label = new ElidedLabel(data.label, card);
    label->setObjectName(QStringLiteral("kpiLabel"));
    setTextStyle(label, TextStyle::semibold12, Tone::secondary);
    column->addWidget(label);
    return card;
}

} // namespace

// One page of figures under construction. Destroying it deletes the half-made page, whether a
// newer build replaced it or a loading or error state cancelled it, unless _showBuild has already
// taken the page.
struct AnalyticsDashboardView::Build {
    ~Build() {
        if (content) {
            content->deleteLater(); // given up for newer figures
        }
    }

    AnalyticsSummary summary;
    bool wide = false;
    bool animate = false;
    // The next section for _buildNextPart to make: 0 to 4 build sections, and 5 shows the page.
    int part = 0;
    QPointer<QWidget> content; // hidden beside the page on screen until it is whole
    QVBoxLayout* column = nullptr;
    // Handed over to _trendHolder and _trendLayout in _showBuild, so the trend goes into the page
    // actually shown.
    QWidget* trendHolder = nullptr;
    QVBoxLayout* trendLayout = nullptr;
    QList<QWidget*> entering; // the figures' boxes, which slide in on the page's first figures
};

AnalyticsDashboardView::AnalyticsDashboardView(ProviderContainer& container, QWidget* parent)
    : QFrame(parent), _container(container) {
    setObjectName(QStringLiteral("analyticsDashboardView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The page has no title; the refresh action sits at the top right.
    auto* top = new QHBoxLayout;
    top->setContentsMargins(16, 8, 16, 0);
    top->addStretch();
    _refreshButton = iconButton(QStringLiteral("refresh"), AppTheme::textPrimary(),
                                QStringLiteral("dashboardRefreshButton"), this);
    _refreshButton->setToolTip(QStringLiteral("Refresh (F5)"));
    connect(_refreshButton, &QToolButton::clicked, this, &AnalyticsDashboardView::refresh);
    top->addWidget(_refreshButton);
    layout->addLayout(top);

    _states = new QStackedWidget(this);
    _loading = loadingState(_states);
    _loading->setObjectName(QStringLiteral("dashboardLoading"));
    _states->addWidget(_loading);
    _error = retryState(
        QStringLiteral("dashboardError"), QStringLiteral("error_outline"),
        ScreenColors::materialGrey(), QStringLiteral("Could not load analytics"),
        QStringLiteral("dashboardRetryButton"), [this] { refresh(); }, _states);
    _states->addWidget(_error);
    _scroll = plainScroll(_states);
    _scroll->setObjectName(QStringLiteral("dashboardList"));
    // The page of figures shown, and the next one while it is made, beside it and hidden.
    auto* pages = new QWidget(_scroll);
    pages->setAutoFillBackground(false);
    _pages = new QVBoxLayout(pages);
    _pages->setContentsMargins(0, 0, 0, 0);
    _scroll->setWidget(pages);
    _states->addWidget(_scroll);
    layout->addWidget(_states, 1);

    // Fires only while focus is in this view or one of its children, so F5 pressed on another page
    // does not reload the dashboard.
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, &AnalyticsDashboardView::refresh);

    // A new branch reloads with the loading view; the summary announces the reload itself.
    container.listen(currentBranchProvider, this, [this](auto&&) { _dependencyReload = true; });
    container.listen(analyticsSummaryProvider, this, [this](auto&&) { _render(); });
    container.listen(salesTrendProvider, this, [this](auto&&) { _renderTrend(); });
    _widths = new BreakpointWatcher(this);
    // A page of figures made for the other side of the mobile edge is made again.
    connect(_widths, &BreakpointWatcher::wideChanged, this, [this] {
        // Only when figures are shown or being made. In the loading or error state, the next
        // render with data compares the width class and builds for it anyway.
        if (_shown == AsyncViewState::data || _build) {
            _buildList(_container.read(analyticsSummaryProvider).value());
        }
    });
    // Records the width class the current page was made for; _render compares it with the watcher.
    _wide = _widths->isWide();
    // Zero interval and single shot: each timeout makes one section and restarts the timer, so
    // other events are handled between sections.
    _buildTimer.setSingleShot(true);
    _buildTimer.setInterval(0);
    connect(&_buildTimer, &QTimer::timeout, this, &AnalyticsDashboardView::_buildNextPart);
    // Shows whatever state the summary is already in when the view is made.
    _render();
}

AnalyticsDashboardView::~AnalyticsDashboardView() = default;

void AnalyticsDashboardView::refresh() {
    // Both reads are marked stale; the view then reacts through its provider listeners rather than
    // rendering here.
    _container.invalidate(analyticsSummaryProvider);
    _container.invalidate(salesTrendProvider);
}

void AnalyticsDashboardView::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    focusShownPage(this);
    // Orders written or paid while another page was open count too; "today" may have moved on.
    // A page made anew (a theme change re-creates the visited pages) tries a failed read again
    // rather than show the old failure.
    if (_shownBefore || _container.read(analyticsSummaryProvider).isError()) {
        refresh();
    }
    _shownBefore = true;
}

void AnalyticsDashboardView::_render() {
    const AsyncValue<AnalyticsSummary> summary = _container.read(analyticsSummaryProvider);
    if (!summary.isLoading()) {
        // The branch flag lasts only through the reload it caused. Once the summary settles, later
        // refreshes keep the figures in place.
        _dependencyReload = false;
    }
    const AsyncViewState state = asyncViewState(summary.isLoading(), summary.hasValue(),
                                                summary.hasError(), _dependencyReload);
    // Loading or error: any page being made is dropped, along with its widgets, and the stack
    // shows the matching view.
    if (state != AsyncViewState::data) {
        _build.reset();
        _buildTimer.stop();
        _shown = state;
        _states->setCurrentWidget(state == AsyncViewState::loading ? _loading : _error);
        return;
    }
    const bool onScreen = _states->currentWidget() == _scroll;
    if (onScreen) {
        _shown = AsyncViewState::data;
    }
    // A refresh keeps the figures on screen, or the page being made, until the new ones arrive;
    // the same figures again leave the page as it is.
    if (summary.isLoading() && (onScreen || _build)) {
        return;
    }
    // The comparison uses the summary of the build in progress if there is one, otherwise the one
    // last shown. For example, a refresh returning equal figures at an unchanged width class
    // builds nothing.
    const std::optional<AnalyticsSummary>& next =
        _build ? std::optional<AnalyticsSummary>(_build->summary) : _built;
    if ((onScreen || _build) && next == summary.value() && _widths->isWide() == _wide) {
        return;
    }
    _buildList(summary.value());
}

void AnalyticsDashboardView::_buildList(const AnalyticsSummary& summary) {
    _wide = _widths->isWide();
    // Assigning a new Build destroys any unfinished one and its page; the timer then makes the
    // first section in a later turn, not now.
    _build = std::make_unique<Build>();
    _build->summary = summary;
    _build->wide = _wide;
    // Only the first page this view shows animates; later pages simply appear.
    _build->animate = !_animated;
    _buildTimer.start();
}

void AnalyticsDashboardView::_buildNextPart() {
    if (!_build) {
        return;
    }
    Build& b = *_build;
    const AnalyticsSummary& summary = b.summary;
    const bool wide = b.wide;
    QWidget* content = b.content;
    // part is read and then advanced, so each timeout makes the section of the old value. After
    // case 4, the next timeout reaches default and shows the page.
    switch (b.part++) {
    case 0:
        // Parented to the pages widget but added to its layout only in _showBuild.
        b.content = new QWidget(_scroll->widget());
        b.content->setObjectName(QStringLiteral("dashboardPage"));
        content = b.content;
        b.column = new QVBoxLayout(content);
        b.column->setContentsMargins(16, 16, 16, 32);
        b.column->setSpacing(0);
        b.column->addWidget(_buildKpiSection(summary, wide, content, b.entering));
        b.column->addSpacing(24);
        break;
    case 1: {
        // The holder is left empty here; _renderTrend fills it once this page is shown.
        b.trendHolder = new QWidget(content);
        b.trendHolder->setObjectName(QStringLiteral("salesTrendHolder"));
        b.trendLayout = new QVBoxLayout(b.trendHolder);
        b.trendLayout->setContentsMargins(0, 0, 0, 0);
        QFrame* trend =
            _buildCard(QStringLiteral("Sales Trend"), QStringLiteral("Last 7 Days"),
                       QStringLiteral("trending_up"), QColor(kIndigo), b.trendHolder, content);
        QFrame* hourly = _buildCard(QStringLiteral("Hourly Traffic"), QStringLiteral("Today"),
                                    QStringLiteral("schedule"), ScreenColors::amber(),
                                    new HourlyTrafficBarChart(summary.hourlyTraffic), content);
        b.column->addLayout(cardPair(trend, hourly, wide, 3, 2));
        b.column->addSpacing(16);
        break;
    }
    case 2: {
        // A card is made only when its list has items, so cardPair may receive null for one or
        // both of its cards.
        QFrame* payments = nullptr;
        if (!summary.paymentMethods.isEmpty()) {
            payments =
                _buildCard(QStringLiteral("Payment Methods"), QStringLiteral("Distribution"),
                           QStringLiteral("credit_card"), ScreenColors::green(),
                           DashboardRing::paymentMethods(summary.paymentMethods, nullptr), content);
        }
        QFrame* orderTypes = nullptr;
        if (!summary.orderTypeBreakdown.isEmpty()) {
            orderTypes =
                _buildCard(QStringLiteral("Order Types"), QStringLiteral("Split"),
                           QStringLiteral("donut_large"), QColor(kIndigo),
                           DashboardRing::orderTypes(summary.orderTypeBreakdown, nullptr), content);
        }
        b.column->addLayout(cardPair(payments, orderTypes, wide, 1, 1));
        b.column->addSpacing(16);
        break;
    }
    case 3: {
        QFrame* sellers = nullptr;
        if (!summary.topItems.isEmpty()) {
            sellers =
                _buildCard(QStringLiteral("Top Sellers"), QStringLiteral("Most ordered items"),
                           QStringLiteral("local_fire_department"), ScreenColors::red(),
                           topItemsList(summary.topItems, nullptr), content);
        }
        QFrame* categories = nullptr;
        if (!summary.salesByCategory.isEmpty()) {
            categories = _buildCard(QStringLiteral("Category Revenue"), QStringLiteral("Today"),
                                    QStringLiteral("category"), QColor(kIndigo),
                                    categorySalesBars(summary.salesByCategory, nullptr), content);
        }
        b.column->addLayout(cardPair(sellers, categories, wide, 1, 1));
        b.column->addSpacing(16);
        break;
    }
    case 4:
        // Staff performance takes a row of its own. The stretch after it keeps the sections at the
        // top when the page is taller than they are.
        if (!summary.waiterPerformance.isEmpty()) {
            b.column->addWidget(
                _buildCard(QStringLiteral("Staff Performance"), QStringLiteral("Today"),
                           QStringLiteral("groups"), QColor(kIndigo),
                           staffPerformanceList(summary.waiterPerformance, nullptr), content));
        }
        b.column->addStretch();
        break;
    default:
        _showBuild();
        return;
    }
    // Styled now, in this turn, rather than all at once when shown.
    b.content->ensurePolished();
    // Queues the next section. The default case returns before reaching this, so the timer stops
    // once the page is shown.
    _buildTimer.start();
}

void AnalyticsDashboardView::_showBuild() {
    // Taken out of _build, so the Build is destroyed on return. Its content is cleared first so
    // that its destructor does not delete the page now being shown.
    const std::unique_ptr<Build> build = std::move(_build);
    // The scroll position is saved before the swap and restored after it, so new figures do not
    // move the view back to the top.
    const int scrolled = _scroll->verticalScrollBar()->value();
    QWidget* content = build->content;
    build->content = nullptr;
    // The page it replaces goes in a later turn.
    clearLayout(_pages);
    _pages->addWidget(content);
    content->show();
    _trendHolder = build->trendHolder;
    _trendLayout = build->trendLayout;
    _built = build->summary;
    _shown = AsyncViewState::data;
    _states->setCurrentWidget(_scroll);
    _scroll->verticalScrollBar()->setValue(scrolled);
    // Runs after _trendHolder points at the new page and before the old page is removed, so an
    // unchanged chart can still move across from it.
    _renderTrend();
    if (!build->animate) {
        return;
    }
    _animated = true;
    // With reduced animations, the figure cards skip their slide but the page's cards are still
    // given fadeIn.
    if (!PerformanceUtils::shouldReduceAnimations()) {
        // Each figure card starts 80 ms after the one before. With four cards, they start at 0,
        // 80, 160 and 240 ms, and the last ends at 540 ms.
        for (qsizetype i = 0; i < build->entering.size(); ++i) {
            enter(static_cast<EntryBox*>(build->entering.at(i)), int(i) * kKpiStaggerMs);
        }
    }
    for (QFrame* card : content->findChildren<QFrame*>(QStringLiteral("dashboardCard"))) {
        fadeIn(card, kCardFadeMs);
    }
}

QWidget* AnalyticsDashboardView::_buildKpiSection(const AnalyticsSummary& summary, bool wide,
                                                  QWidget* parent, QList<QWidget*>& entering) {
    auto* section = new QWidget(parent);
    section->setObjectName(QStringLiteral("kpiSection"));
    auto* grid = new QGridLayout(section);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(wide ? 12 : 10);
    grid->setVerticalSpacing(10);
    const QList<KpiData> figures = _kpiData(summary);
    for (qsizetype i = 0; i < figures.size(); ++i) {
        // The card is made without a parent and taken over by its EntryBox. Each box is collected
        // for the entrance in _showBuild.
        auto* box = new EntryBox(kpiCard(figures.at(i), nullptr), section);
        // Wide puts every figure in one row; narrow uses two columns. With four figures, narrow
        // places index 3 at row 1, column 1.
        const int row = wide ? 0 : int(i) / 2;
        const int col = wide ? int(i) : int(i) % 2;
        grid->addWidget(box, row, col);
        // Every column in use gets the same stretch, so the cards share the width evenly.
        grid->setColumnStretch(col, 1);
        entering << box;
    }
    return section;
}

QFrame* AnalyticsDashboardView::_buildCard(const QString& title, const QString& subtitle,
                                           const QString& icon, const QColor& accent,
                                           QWidget* child, QWidget* parent) {
    // The object name "dashboardCard" is what _showBuild searches for when fading cards in.
    QFrame* card =
        insightCardFrame(QStringLiteral("dashboardCard"), InsightCardCorners::large, parent);
    card->setProperty("cardTitle", title);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(accentIconTile(icon, accent, 16, 8, 0.10, card));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto* heading = new QLabel(title, card);
    heading->setObjectName(QStringLiteral("cardTitle"));
    setTextStyle(heading, TextStyle::extraBold15);
    titles->addWidget(heading);
    auto* caption = new QLabel(subtitle, card);
    caption->setObjectName(QStringLiteral("cardSubtitle"));
    setTextStyle(caption, TextStyle::semibold11, Tone::secondary);
    titles->addWidget(caption);
    header->addLayout(titles, 1);
    column->addLayout(header);
    column->addSpacing(16);
    // Reparents the content. Callers create it with no parent, except the trend holder, which
    // starts out as a child of the page.
    child->setParent(card);
    column->addWidget(child);
    return card;
}

void AnalyticsDashboardView::_renderTrend() {
    // There is nothing to place until a page has been shown, since only _showBuild sets the
    // holder.
    if (!_trendHolder) {
        return;
    }
    const AsyncValue<QList<SalesTrendPoint>> trend = _container.read(salesTrendProvider);
    const AsyncViewState state =
        asyncViewState(trend.isLoading(), trend.hasValue(), trend.hasError(), false);
    // The chart of the same points, or the one on screen while a refresh reads them again, moves
    // to the page shown rather than being drawn anew.
    if (state == AsyncViewState::data && _trendChart &&
        (trend.isLoading() || _trendPoints == trend.value())) {
        // The chart is moved only when it sits in another page's holder. Clearing first removes
        // any loading box left in the new holder, and visibility follows whether there are points.
        if (_trendChart->parentWidget() != _trendHolder) {
            _clearTrend();
            _trendLayout->addWidget(_trendChart);
            _trendChart->setVisible(!_trendPoints.isEmpty());
        }
        return;
    }
    if (state == AsyncViewState::data && trend.isLoading() && _trendLayout->count() > 0) {
        return; // a refresh: what is on screen stays until the new trend arrives
    }
    _clearTrend();
    switch (state) {
    case AsyncViewState::loading: {
        auto* box = new QWidget(_trendHolder);
        box->setObjectName(QStringLiteral("salesTrendLoading"));
        box->setFixedHeight(_wide ? 220 : 200);
        auto* boxLayout = new QVBoxLayout(box);
        auto* spinner = new CircularProgressIndicator(box);
        spinner->setStrokeWidth(2);
        boxLayout->addWidget(spinner, 0, Qt::AlignCenter);
        _trendLayout->addWidget(box);
        box->show();
        break;
    }
    case AsyncViewState::error:
        break; // the card shows its header only
    case AsyncViewState::data: {
        // An empty trend still gets a chart, which is not shown, so a later read of the same empty
        // list reuses it instead of making another.
        auto* chart = new SalesTrendLineChart(trend.value(), _trendHolder);
        _trendLayout->addWidget(chart);
        if (!trend.value().isEmpty()) {
            chart->show();
        }
        // Recorded so that the next page, or a later equal read, can reuse this chart.
        _trendChart = chart;
        _trendPoints = trend.value();
        break;
    }
    }
}

void AnalyticsDashboardView::_clearTrend() {
    // A chart on this page goes with the rest and is no longer the one to move; one still on the
    // page being replaced is kept for the move.
    if (_trendChart && _trendChart->parentWidget() == _trendHolder) {
        _trendChart = nullptr;
    }
    clearLayout(_trendLayout);
}
