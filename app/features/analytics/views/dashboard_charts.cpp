/*
 * Builds the widgets that fill the dashboard's cards from the summary's lists. The sales trend is
 * a QtCharts view whose line and area top share one smoothed polyline from salesCurve, with
 * hoverable dots at the raw day totals. Hourly traffic becomes bars in an InsightBarChart with one
 * bar highlighted. Payment methods and order types become rings with legends, and top sellers,
 * category revenue and staff become rows of labels and progress tracks. Each builder parents its
 * widgets to the given parent and sorts only copies; the chart's accessors read its series and
 * axes back.
 */
#include "features/analytics/views/dashboard_charts.h"

#include <algorithm>

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/insight_charts.h"
#include "core/widgets/screen_ui.h"
#include "core/widgets/widget_style.h"
#include "features/admin/controllers/report_formats.h"
#include "features/analytics/views/dashboard_figures.h"

using namespace dashboard_figures;
using report_format::_fillFraction;
using report_format::_fixed;
using report_format::_fmtAxis;
using report_format::_initial;
using report_format::_niceInterval;
using report_format::_shareText;

namespace dashboard_view {
namespace {

// kChartHeight is the fixed height of both the trend view and the traffic bars; kSmoothness scales
// the tangents in tangent().
constexpr int kChartHeight = 220;
constexpr double kSmoothness = 0.3;
// Each gap between two days becomes this many points, so n points give 1 + 12·(n−1) curve points:
// seven days give 73.
constexpr int kCurveSteps = 12;

// kIndigo at the given opacity, the colour of the trend line, its area, the dots, the ordinary
// traffic bars and the staff bars.
QColor indigo(double opacity = 1.0) {
    return ScreenColors::withAlpha(QColor(kIndigo), opacity);
}

// Cubic Bézier in Bernstein form: t = 0 gives a, t = 1 gives d, and b and c only pull the curve
// between them.
QPointF bezier(const QPointF& a, const QPointF& b, const QPointF& c, const QPointF& d, double t) {
    const double u = 1 - t;
    return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d;
}

// The direction of the curve at point i: the neighbours' slope scaled by the smoothness, made
// flat at a peak or a valley and never steeper than either side allows, so that the control
// points of a segment stay within the heights of its two ends.
QPointF tangent(const QList<QPointF>& points, qsizetype i) {
    const qsizetype last = points.size() - 1;
    const QPointF previous = points.at(std::max<qsizetype>(0, i - 1));
    const QPointF next = points.at(std::min(last, i + 1));
    // At the ends, previous or next is the point itself, so the difference is one-sided; x always
    // grows by 0.15 of the neighbour gap.
    QPointF direction = (next - previous) * (kSmoothness / 2);
    // The two ends skip the clamp; their control points sit 0.15 of the way toward the single
    // neighbour, so they stay inside that segment anyway.
    if (i > 0 && i < last) {
        const double rise = points.at(i).y() - previous.y();
        const double fall = next.y() - points.at(i).y();
        const double limit = std::min(std::abs(rise), std::abs(fall));
        // Example with heights 0, 50, 100: at the middle, rise 50 and fall 50 give a limit of 50,
        // and direction y = 100·0.15 = 15 is kept. With heights 0, 100, 100, fall is 0, so the
        // product is 0 and the tangent goes flat.
        direction.setY(
            rise * fall <= 0 ? 0.0 : std::copysign(std::min(std::abs(direction.y()), limit), fall));
    }
    return direction;
}

} // namespace

// Cubic segments through the points whose control points lie within the heights of the
// segment's two ends: the curve passes through every point and never swings past them, so a
// day's sales of 0 beside a busy day stay at 0, not below it.
QList<QPointF> salesCurve(const QList<QPointF>& points) {
    // Empty or single-point input comes back unchanged, with no curve steps.
    if (points.size() < 2) {
        return points;
    }
    // Steps run from 1 to kCurveSteps, so the first segment's start is added here and each
    // segment's end (t = 1) is not added again by the next segment.
    QList<QPointF> curve{points.first()};
    for (qsizetype i = 0; i + 1 < points.size(); ++i) {
        const QPointF from = points.at(i);
        const QPointF to = points.at(i + 1);
        // The tangent at a point is added forward for the segment leaving it and subtracted for
        // the segment arriving at it, so both segments meet it in one direction and the join has
        // no kink.
        const QPointF c1 = from + tangent(points, i);
        const QPointF c2 = to - tangent(points, i + 1);
        for (int step = 1; step <= kCurveSteps; ++step) {
            curve << bezier(from, c1, c2, to, double(step) / kCurveSteps);
        }
    }
    return curve;
}

namespace {

// A label with the shared text style and tone, named for lookup by objectName.
QLabel* text(const QString& value, const QString& objectName, TextStyle style, Tone tone,
             QWidget* parent) {
    auto* label = new QLabel(value, parent);
    label->setObjectName(objectName);
    setTextStyle(label, style, tone);
    return label;
}

// A figure in its series' colour.
QLabel* seriesText(const QString& value, const QString& objectName, TextStyle style,
                   const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(value, parent);
    label->setObjectName(objectName);
    setTextStyle(label, style);
    setTextColor(label, colour);
    return label;
}

// A zero-margin column with the given spacing, installed on the widget.
QVBoxLayout* plainColumn(QWidget* widget, int spacing = 0) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

// ---- Sales trend ----

SalesTrendLineChart::SalesTrendLineChart(const QList<SalesTrendPoint>& points, QWidget* parent)
    : QChartView(new QChart, parent) {
    setObjectName(QStringLiteral("salesTrendChart"));
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    setBackgroundBrush(Qt::NoBrush);
    setStyleProperty(this, "chartView", true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The chart is styled before the empty check, so even an empty view matches the other cards.
    styleInsightChart(chart());
    // With no points the view is kept but given no height; _dots, _line and _area stay null, so
    // every accessor returns an empty list.
    if (points.isEmpty()) {
        setFixedHeight(0);
        hide();
        return;
    }
    setFixedHeight(kChartHeight);

    double top = 0;
    QList<QPointF> dots;
    QStringList labels;
    // x is the index, not the date, so days are evenly spaced. top starts at 0, so negative totals
    // cannot pull the axis below it.
    for (qsizetype i = 0; i < points.size(); ++i) {
        top = std::max(top, points.at(i).total);
        dots << QPointF(double(i), points.at(i).total);
        labels << points.at(i).label;
    }
    // A little room above the highest day keeps its dot inside the plot.
    const double axisTop = top > 0 ? top * 1.1 : 4;
    // The grid step, also shown through gridInterval(), is picked from the padded top.
    _interval = _niceInterval(axisTop, _fmtAxis);

    // The line and the top of the area are the same curve, and the area reaches down to 0 at
    // every one of its points, so the fill follows the line with nothing left open between.
    auto* line = new QLineSeries;
    auto* upper = new QLineSeries;
    auto* lower = new QLineSeries;
    // salesCurve runs once here. The lower bound takes the same x values at height 0, so the area
    // closes straight down at each curve point.
    for (const QPointF& point : salesCurve(dots)) {
        line->append(point);
        upper->append(point);
        lower->append(point.x(), 0);
    }
    QPen pen(indigo(), 3);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    line->setPen(pen);

    auto* area = new QAreaSeries(upper, lower);
    // An area series does not own the lines that bound it.
    upper->setParent(area);
    lower->setParent(area);
    // In object-bounding mode, 0 and 1 are the top and bottom of the area's own box, so the fill
    // fades from 25 % indigo at the highest point to clear at 0.
    QLinearGradient fill(0, 0, 0, 1);
    fill.setCoordinateMode(QGradient::ObjectBoundingMode);
    fill.setColorAt(0, indigo(0.25));
    fill.setColorAt(1, indigo(0));
    area->setBrush(fill);
    area->setPen(Qt::NoPen);

    // The dots carry the raw day totals, not the curve points; hovering them drives the tooltip
    // below.
    _dots = new QScatterSeries;
    _dots->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    _dots->setMarkerSize(8);
    _dots->setColor(Qt::white);
    _dots->setBorderColor(indigo());
    _dots->setPen(QPen(indigo(), 2.5));
    _dots->append(dots);

    _area = area;
    _line = line;
    QChart* c = chart();
    c->addSeries(area);
    c->addSeries(line);
    c->addSeries(_dots);

    // Category labels are placed on integer x values, matching the dots' positions.
    auto* bottom = new QCategoryAxis;
    bottom->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    bottom->setStartValue(-0.5);
    // Labels go through uniqueAxisLabels and are placed at 0, 1, 2 in the order it returns them.
    const QStringList unique = uniqueAxisLabels(labels);
    for (qsizetype i = 0; i < unique.size(); ++i) {
        bottom->append(unique.at(i), double(i));
    }
    // Example: seven days give a range of −0.3 to 6.3; the 0.3 margin keeps the end dots and the
    // round line caps from being cut off at the plot's sides.
    bottom->setRange(-0.3, double(points.size() - 1) + 0.3);
    bottom->setLabelsFont(AppFonts::font(10, QFont::DemiBold));
    bottom->setLabelsBrush(AppTheme::textSecondary());
    bottom->setGridLineVisible(false);
    bottom->setLineVisible(false);
    bottom->setTruncateLabels(false);
    c->addAxis(bottom, Qt::AlignBottom);

    // The left axis uses the same padded top and grid step that were worked out above.
    QCategoryAxis* left = insightValueAxis(ValueAxisScale{axisTop, _interval, _fmtAxis});
    c->addAxis(left, Qt::AlignLeft);
    // Each series must be attached to both axes; otherwise it does not map onto their ranges.
    for (QAbstractSeries* series :
         {static_cast<QAbstractSeries*>(area), static_cast<QAbstractSeries*>(line),
          static_cast<QAbstractSeries*>(_dots)}) {
        series->attachAxis(bottom);
        series->attachAxis(left);
    }
    // The tooltip shows the dot's y value with a rupee sign and no decimals, the same text
    // tooltip(index) returns.
    connect(_dots, &QScatterSeries::hovered, this, [this](const QPointF& point, bool state) {
        if (state) {
            QToolTip::showText(QCursor::pos(), rupeeSign() + _fixed(point.y(), 0), this);
        } else {
            QToolTip::hideText();
        }
    });
}

QList<QPointF> SalesTrendLineChart::points() const {
    return _dots ? _dots->points() : QList<QPointF>();
}

QList<QPointF> SalesTrendLineChart::curve() const {
    return _line ? _line->points() : QList<QPointF>();
}

// Each accessor checks its pointer, since an empty chart never creates the series.
QList<QPointF> SalesTrendLineChart::areaTop() const {
    return _area ? _area->upperSeries()->points() : QList<QPointF>();
}

QList<QPointF> SalesTrendLineChart::areaBottom() const {
    return _area && _area->lowerSeries() ? _area->lowerSeries()->points() : QList<QPointF>();
}

// Gathers the labels of every horizontal category axis, in axis order, as shownAxisLabel renders
// them.
QStringList SalesTrendLineChart::bottomLabels() const {
    QStringList labels;
    for (QAbstractAxis* axis : chart()->axes(Qt::Horizontal)) {
        if (auto* categories = qobject_cast<QCategoryAxis*>(axis)) {
            for (const QString& label : categories->categoriesLabels()) {
                labels << shownAxisLabel(label);
            }
        }
    }
    return labels;
}

QStringList SalesTrendLineChart::leftLabels() const {
    QStringList labels;
    for (QAbstractAxis* axis : chart()->axes(Qt::Vertical)) {
        if (auto* categories = qobject_cast<QCategoryAxis*>(axis)) {
            for (const QString& label : categories->categoriesLabels()) {
                labels << shownAxisLabel(label);
            }
        }
    }
    return labels;
}

// An index outside the dots gives an empty string rather than failing.
QString SalesTrendLineChart::tooltip(int index) const {
    const QList<QPointF> dots = points();
    return index >= 0 && index < dots.size() ? rupeeSign() + _fixed(dots.at(index).y(), 0)
                                             : QString();
}

// ---- Hourly traffic ----

HourlyTrafficBarChart::HourlyTrafficBarChart(const QList<HourlyTraffic>& hours, QWidget* parent)
    : QWidget(parent), _chart(new InsightBarChart(kChartHeight, this)) {
    setObjectName(QStringLiteral("hourlyTrafficChart"));
    plainColumn(this)->addWidget(_chart);
    // Bars follow _sortedByHour's order, and _peak indexes that sorted list, not the input.
    const QList<HourlyTraffic> sorted = _sortedByHour(hours);
    // No hours: the bar chart is hidden with zero height and _peak stays −1.
    if (sorted.isEmpty()) {
        _chart->setFixedHeight(0);
        _chart->hide();
        return;
    }
    _peak = _peakIndex(sorted);
    int topCount = 0;
    for (const HourlyTraffic& hour : sorted) {
        topCount = std::max(topCount, hour.count);
    }
    QList<ChartBar> bars;
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        const HourlyTraffic& hour = sorted.at(i);
        // The gradient runs from (0,1) to (0,0) in the bar's own box, so colour stop 0 is at the
        // bar's base.
        QLinearGradient fill(0, 1, 0, 0); // bottom to top
        fill.setCoordinateMode(QGradient::ObjectBoundingMode);
        if (i == _peak) {
            fill.setColorAt(0, ScreenColors::amber());
            fill.setColorAt(1, ScreenColors::gold());
        } else {
            fill.setColorAt(0, indigo(0.6));
            fill.setColorAt(1, indigo(0.3));
        }
        bars << ChartBar{double(hour.count), QBrush(fill), _hourLabel(hour.hour),
                         _hourTooltip(hour.hour, hour.count)};
    }
    ValueAxisScale axis;
    // Example: a busiest hour of 30 orders gives a top of 36 and a step of 10; no orders gives a
    // top of 10 with step 1, so the scale never has zero height.
    axis.top = topCount > 0 ? topCount * 1.2 : 10;
    axis.interval = topCount > 0 ? topCount / 3.0 : 1;
    axis.showLabels = false;
    // The fourth argument is 14 when there are at most 12 bars and 8 when there are more.
    _chart->setBars(bars, axis, sorted.size() <= 12 ? 14 : 8, {9, 600, false, 0.6});
}

// ---- Rings ----

DashboardRing::DashboardRing(const QList<double>& values, const QStringList& legends,
                             const QStringList& figures, int paletteSize, int holeRadius,
                             int thickness, QWidget* parent)
    : QWidget(parent), _chart(new InsightRingChart(holeRadius, thickness, this)) {
    setFixedHeight(200);
    // The total feeds _shareText, so each section's share is relative to all the values.
    double total = 0;
    for (const double value : values) {
        total += value;
    }
    // Sizes other than 4 fall to the five-colour palette. The same lambda colours sections and
    // legend rows, so row i always matches section i.
    const auto colour = [paletteSize](qsizetype i) {
        return paletteSize == 4 ? _palette4(i) : _palette5(i);
    };
    QList<RingSection> sections;
    for (qsizetype i = 0; i < values.size(); ++i) {
        sections << RingSection{values.at(i), colour(i), _shareText(values.at(i), total)};
    }
    _chart->setSections(sections);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto* legend = new QWidget(this);
    QVBoxLayout* column = plainColumn(legend, 8);
    column->addStretch();
    // A name gives way to the ring; a figure stays whole.
    for (qsizetype i = 0; i < legends.size(); ++i) {
        // figures.value(i) gives an empty string past the end, so paymentMethods, which passes
        // none, shows names only.
        column->addWidget(legendRow(colour(i), legends.at(i), true, legend, figures.value(i)));
    }
    column->addStretch();
    shareWidthWithLegend(row, _chart, legend, true);
}

DashboardRing* DashboardRing::paymentMethods(const QList<PaymentMethodStat>& rows,
                                             QWidget* parent) {
    QList<double> values;
    QStringList legends;
    for (const PaymentMethodStat& row : rows) {
        values << row.count;
        legends << row.paymentMethod;
    }
    // Payment methods are sized by count and show no figures beside their names.
    auto* ring = new DashboardRing(values, legends, {}, 5, 36, 40, parent);
    ring->setObjectName(QStringLiteral("paymentMethodsPie"));
    return ring;
}

DashboardRing* DashboardRing::orderTypes(const QList<OrderBreakdown>& rows, QWidget* parent) {
    QList<double> values;
    QStringList legends;
    QStringList counts;
    for (const OrderBreakdown& row : rows) {
        values << row.count;
        legends << row.label;
        // Order types repeat their count beside each legend name.
        counts << QString::number(row.count);
    }
    auto* ring = new DashboardRing(values, legends, counts, 4, 32, 44, parent);
    ring->setObjectName(QStringLiteral("orderTypeDonutChart"));
    return ring;
}

QStringList DashboardRing::legendTexts() const {
    QStringList texts;
    // findChildren searches the whole subtree, so rows are found however deeply legendRow places
    // them.
    for (const QWidget* row : findChildren<QWidget*>(QStringLiteral("legendRow"))) {
        texts << legendRowText(row);
    }
    return texts;
}

// ---- Lists ----

QWidget* topItemsList(const QList<TopItem>& items, QWidget* parent) {
    auto* list = new QWidget(parent);
    list->setObjectName(QStringLiteral("topItemsList"));
    QVBoxLayout* column = plainColumn(list, 12);
    // mid copes with fewer than five items, and their order is kept as given.
    const QList<TopItem> shown = items.mid(0, 5);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const TopItem& item = shown.at(i);
        // Positions count from 1 for both the badge text and the row's object name.
        const int position = int(i) + 1;
        auto* row = new QWidget(list);
        row->setObjectName(QStringLiteral("topItemRow_%1").arg(position));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        const QColor badgeColour = _positionColour(position);
        auto* badge = seriesText(QString::number(position), QStringLiteral("topItemBadge"),
                                 TextStyle::black12, badgeColour, row);
        badge->setProperty("badgeColour", badgeColour);
        badge->setAlignment(Qt::AlignCenter);
        badge->setFixedSize(28, 28);
        // The background is appended to the badge's existing style sheet, so rules already set on
        // it are kept.
        badge->setStyleSheet(
            badge->styleSheet() +
            QStringLiteral(" background-color: %1; border-radius: 8px;")
                .arg(ScreenColors::withAlpha(badgeColour, 0.12).name(QColor::HexArgb)));
        line->addWidget(badge);
        auto* names = new QWidget(row);
        QVBoxLayout* nameColumn = plainColumn(names);
        // An item without a name shows "Item #" and its id.
        auto* name = new ElidedLabel(
            item.name.value_or(QStringLiteral("Item #") + QString::number(item.menuItemId)), names);
        name->setObjectName(QStringLiteral("topItemName"));
        setTextStyle(name, TextStyle::bold13);
        nameColumn->addWidget(name);
        // The category line appears only when the item has one, so rows can differ in height.
        if (item.categoryName) {
            auto* category = new ElidedLabel(*item.categoryName, names);
            category->setObjectName(QStringLiteral("topItemCategory"));
            setTextStyle(category, TextStyle::semibold10, Tone::secondary);
            nameColumn->addWidget(category);
        }
        // Stretch 1 gives the names all spare width, and ElidedLabel shortens them instead of
        // pushing out the sold count.
        line->addWidget(names, 1);
        auto* sold = text(QStringLiteral("\u00D7") + QString::number(item.totalSold),
                          QStringLiteral("topItemSold"), TextStyle::extraBold13, Tone::indigo, row);
        line->addWidget(sold);
        column->addWidget(row);
    }
    return list;
}

QWidget* categorySalesBars(const QList<CategorySale>& categories, QWidget* parent) {
    QList<CategorySale> sorted = categories;
    // stable_sort puts the largest value first, and equal values keep the input order.
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [](const CategorySale& a, const CategorySale& b) { return a.value > b.value; });
    // The largest value is the full bar that every other row is measured against; an empty list
    // gives 0 and builds no rows.
    const double reference = sorted.isEmpty() ? 0 : sorted.first().value;
    auto* list = new QWidget(parent);
    list->setObjectName(QStringLiteral("categorySalesBars"));
    QVBoxLayout* column = plainColumn(list, 10);
    // Only the six largest are shown, each coloured by its rank; row object names count from 0.
    const QList<CategorySale> shown = sorted.mid(0, 6);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const CategorySale& category = shown.at(i);
        const QColor colour = _palette6(i);
        auto* entry = new QWidget(list);
        entry->setObjectName(QStringLiteral("categorySaleRow_%1").arg(i));
        QVBoxLayout* entryColumn = plainColumn(entry, 6);
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        auto* name = new ElidedLabel(category.name, entry);
        name->setObjectName(QStringLiteral("categorySaleName"));
        setTextStyle(name, TextStyle::bold12);
        line->addWidget(name, 1);
        line->addWidget(seriesText(rupeeSign() + _fixed(category.value, 0),
                                   QStringLiteral("categorySaleAmount"), TextStyle::extraBold12,
                                   colour, entry));
        entryColumn->addLayout(line);
        auto* bar = new ProgressTrack(colour, 8, 6, entry);
        bar->setObjectName(QStringLiteral("categorySaleBar"));
        // The top row is measured against itself; the others are scaled by _fillFraction against
        // it.
        bar->setFraction(_fillFraction(category.value, reference));
        entryColumn->addWidget(bar);
        column->addWidget(entry);
    }
    return list;
}

QWidget* staffPerformanceList(const QList<WaiterPerformance>& staff, QWidget* parent) {
    // Sorted by revenue like the categories, but every member gets a row and the same indigo bar.
    QList<WaiterPerformance> sorted = staff;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const WaiterPerformance& a, const WaiterPerformance& b) {
                         return a.revenue > b.revenue;
                     });
    const double reference = sorted.isEmpty() ? 0 : sorted.first().revenue;
    auto* list = new QWidget(parent);
    list->setObjectName(QStringLiteral("staffPerformanceList"));
    QVBoxLayout* column = plainColumn(list, 12);
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        const WaiterPerformance& member = sorted.at(i);
        auto* row = new QWidget(list);
        row->setObjectName(QStringLiteral("staffRow_%1").arg(i));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        // _initial falls back to "?" in place of the member's initial.
        auto* tile =
            text(_initial(member.name, QStringLiteral("?")), QStringLiteral("staffInitial"),
                 TextStyle::extraBold14, Tone::indigo, row);
        tile->setAlignment(Qt::AlignCenter);
        tile->setFixedSize(36, 36);
        line->addWidget(tile);
        auto* middle = new QWidget(row);
        QVBoxLayout* middleColumn = plainColumn(middle, 4);
        auto* name = new ElidedLabel(member.name, middle);
        name->setObjectName(QStringLiteral("staffName"));
        setTextStyle(name, TextStyle::bold13);
        middleColumn->addWidget(name);
        auto* bar = new ProgressTrack(indigo(), 6, 4, middle);
        bar->setObjectName(QStringLiteral("staffBar"));
        bar->setTrackOpacity(0.08);
        bar->setFraction(_fillFraction(member.revenue, reference));
        middleColumn->addWidget(bar);
        line->addWidget(middle, 1);
        auto* right = new QWidget(row);
        QVBoxLayout* rightColumn = plainColumn(right);
        auto* revenue =
            text(rupeeSign() + _fixed(member.revenue, 0), QStringLiteral("staffRevenue"),
                 TextStyle::extraBold13, Tone::indigo, right);
        revenue->setAlignment(Qt::AlignRight);
        rightColumn->addWidget(revenue);
        auto* orders =
            text(QString::number(member.count) + QStringLiteral(" orders"),
                 QStringLiteral("staffOrders"), TextStyle::semibold10, Tone::secondary, right);
        orders->setAlignment(Qt::AlignRight);
        rightColumn->addWidget(orders);
        line->addWidget(right);
        column->addWidget(row);
    }
    return list;
}

} // namespace dashboard_view
