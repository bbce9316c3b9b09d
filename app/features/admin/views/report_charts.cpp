/*
 * Builds the widgets inside the report cards from lists of report rows. There are bar charts, a
 * ring chart with a legend that moves under the ring when the card is too narrow, and ranked lists
 * of rows with progress bars. Bar charts either cap the rows in report order or sort them by
 * revenue and cap them, then scale a value axis to 1.2 times the largest value. Rings turn each
 * entry into a share of the entries' total. Ranked lists scale each bar against a reference: the
 * top revenue for categories and staff, the summed amount for payments. Colours come from
 * _paletteColor by each row's position after any sorting.
 */
#include "features/admin/views/report_charts.h"

#include <algorithm>
#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>

#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/insight_charts.h"
#include "core/widgets/screen_ui.h"
#include "core/widgets/widget_style.h"
#include "features/admin/controllers/report_formats.h"

using namespace report_format;

namespace reports_view {
namespace {

// Takes the list by value, so the caller's list stays in its order. Sorts largest revenue first;
// stable_sort keeps report order among equal revenues.
template <typename T> QList<T> byRevenue(QList<T> rows) {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const T& a, const T& b) { return a.revenue > b.revenue; });
    return rows;
}

// Installs a vertical layout with no margins and no spacing on the widget and returns it.
QVBoxLayout* plainColumn(QWidget* widget) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// The chart becomes the only item in the owner's column layout.
InsightBarChart* addBarChart(QWidget* owner, int height) {
    auto* chart = new InsightBarChart(height, owner);
    plainColumn(owner)->addWidget(chart);
    return chart;
}

// Drops the fraction toward zero: 12.9 gives "12" and -3.7 gives "-3".
QString wholeNumber(double value) {
    return QString::number(static_cast<qint64>(std::trunc(value)));
}

// The value axis of a chart whose tallest bar is `largest`: up to 1.2 times it.
ValueAxisScale axisUpTo(double largest, std::function<QString(double)> format) {
    // E.g. a tallest bar of 50 gives a top of 60. An empty list or all-zero values give a top of
    // 0.
    const double top = largest * 1.2;
    const double interval = _niceInterval(top, format);
    return ValueAxisScale{top, interval, std::move(format)};
}

} // namespace

TopItemsBarChart::TopItemsBarChart(const QList<TopItemReport>& items, QWidget* parent)
    : QWidget(parent), _chart(addBarChart(this, 200)) {
    setObjectName(QStringLiteral("topItemsBarChart"));
    QList<ChartBar> bars;
    double largest = 0;
    // At most the first six items in report order; fewer rows give fewer bars.
    const QList<TopItemReport> shown = items.mid(0, 6);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const TopItemReport& item = shown.at(i);
        // Running maximum of units sold, starting from 0, feeds the axis.
        largest = std::max(largest, double(item.totalSold));
        bars << ChartBar{double(item.totalSold), _paletteColor(i), _cutLabel(item.name, 8, 7),
                         item.name + QLatin1Char('\n') + QString::number(item.totalSold) +
                             QStringLiteral(" sold")};
    }
    _chart->setBars(bars, axisUpTo(largest, wholeNumber), 18);
}

CategoryRevenueBarChart::CategoryRevenueBarChart(const QList<CategoryPerformance>& rows,
                                                 QWidget* parent)
    : QWidget(parent), _chart(addBarChart(this, 220)) {
    setObjectName(QStringLiteral("categoryRevenueBarChart"));
    // Sorted before the cut, so the eight bars are the top earners and the first is the largest.
    const QList<CategoryPerformance> shown = byRevenue(rows).mid(0, 8);
    QList<ChartBar> bars;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const CategoryPerformance& row = shown.at(i);
        bars << ChartBar{row.revenue, _paletteColor(i), _cutLabel(row.name, 7, 6),
                         row.name + QStringLiteral("\n") + rupeeSign() + _fmtNum(row.revenue)};
    }
    // The first row's revenue is the largest after sorting; with no rows the axis is scaled as if
    // the largest value were 1.
    _chart->setBars(bars, axisUpTo(shown.isEmpty() ? 1 : shown.first().revenue, _fmtAxis), 16);
}

StaffRevenueBarChart::StaffRevenueBarChart(const QList<StaffPerformance>& rows, QWidget* parent)
    : QWidget(parent), _chart(addBarChart(this, 220)) {
    setObjectName(QStringLiteral("staffRevenueBarChart"));
    const QList<StaffPerformance> shown = byRevenue(rows).mid(0, 8);
    QList<ChartBar> bars;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const StaffPerformance& row = shown.at(i);
        // Bars are labelled by the first word of the name; the second text keeps the full name.
        bars << ChartBar{row.revenue, _paletteColor(i), _cutLabel(_firstWord(row.name), 7, 6),
                         row.name + QStringLiteral("\n") + rupeeSign() + _fmtNum(row.revenue)};
    }
    _chart->setBars(bars, axisUpTo(shown.isEmpty() ? 1 : shown.first().revenue, _fmtAxis), 16);
}

PaymentVolumeBarChart::PaymentVolumeBarChart(const QList<PaymentMethodReport>& rows,
                                             QWidget* parent)
    : QWidget(parent), _chart(addBarChart(this, 220)) {
    setObjectName(QStringLiteral("paymentVolumeBarChart"));
    QList<ChartBar> bars;
    double largest = 0;
    // Every method in report order, with no cap or sort; the bar value is the transaction count.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const PaymentMethodReport& row = rows.at(i);
        largest = std::max(largest, double(row.count));
        bars << ChartBar{double(row.count), _paletteColor(i), row.method,
                         row.method + QLatin1Char('\n') + QString::number(row.count) +
                             QStringLiteral(" txns")};
    }
    _chart->setBars(bars, axisUpTo(largest, wholeNumber), 20, {10, 600, false, 0});
}

// ---- Rings ----

ReportRing::ReportRing(const QList<Entry>& entries, int holeRadius, int thickness, int height,
                       bool titleFromFivePercent, int legendLimit, int gap, bool legendMayShrink,
                       QWidget* parent)
    : QWidget(parent)
    , _chart(new InsightRingChart(holeRadius, thickness, this))
    , _legend(nullptr)
    , _height(height)
    , _gap(gap)
    , _legendMayShrink(legendMayShrink) {
    // Starting height; resizeEvent raises it while the legend is stacked under the ring.
    setFixedHeight(height);
    // Shares are taken against the sum of all entries, including those left out of the legend.
    double total = 0;
    for (const Entry& entry : entries) {
        total += entry.value;
    }
    QList<RingSection> sections;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const double share = _sharePercent(entries.at(i).value, total);
        // With titleFromFivePercent, small slices lose their title: values 1 and 30 (total 31)
        // give 3.2 %, untitled, and 96.8 %, titled.
        const bool titled = !titleFromFivePercent || share >= 5;
        sections << RingSection{entries.at(i).value, _paletteColor(i),
                                titled ? _shareText(entries.at(i).value, total) : QString()};
    }
    _chart->setSections(sections);

    auto* row = new QHBoxLayout(this);
    // Kept so resizeEvent can flip the layout direction later.
    _row = row;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap);
    auto* legend = new QWidget(this);
    _legendBox = legend;
    legend->setObjectName(QStringLiteral("ringLegend"));
    _legend = new QVBoxLayout(legend);
    _legend->setContentsMargins(0, 0, 0, 0);
    _legend->setSpacing(8);
    // Stretches before and after the rows centre the legend vertically.
    _legend->addStretch();
    // A negative legendLimit lists every entry; otherwise only the first ones. E.g. a limit of 6
    // with 9 entries gives six legend rows, while the ring still draws all nine sections.
    const qsizetype shown =
        legendLimit < 0 ? entries.size() : std::min<qsizetype>(legendLimit, entries.size());
    for (qsizetype i = 0; i < shown; ++i) {
        _legend->addWidget(legendRow(_paletteColor(i), entries.at(i).name, legendMayShrink, legend,
                                     entries.at(i).figure));
    }
    _legend->addStretch();
    // A shrinkable legend shares the width with the ring through the helper; otherwise the ring
    // takes the spare width and the legend keeps its preferred width.
    if (legendMayShrink) {
        shareWidthWithLegend(row, _chart, legend);
    } else {
        row->addWidget(_chart, 1);
        row->addWidget(legend, 0);
    }
}

void ReportRing::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Beside the legend while the ring keeps a readable size there, else above it.
    const int legendWidth =
        _legendMayShrink ? (width() - _gap) / 2 : _legendBox->sizeHint().width();
    // Shrinkable: width 300 and gap 12 give a legend of 144 and ring room of 144, so they stay
    // side by side. Width 160 gives 74 each, below 80, so the legend is stacked.
    const bool stacked = width() - _gap - legendWidth < smallestRingRoom;
    // Nothing changes while the arrangement stays the same, so the fixed height is not reset on
    // every resize.
    if (stacked == isStacked()) {
        return;
    }
    _row->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    _row->setAlignment(_legendBox, stacked ? Qt::AlignHCenter : Qt::Alignment());
    // Stacked height is the ring's height plus the gap plus the legend's preferred height.
    setFixedHeight(stacked ? _height + _gap + _legendBox->sizeHint().height() : _height);
}

bool ReportRing::isStacked() const {
    // The layout direction is the only record of the arrangement.
    return _row->direction() == QBoxLayout::TopToBottom;
}

QStringList ReportRing::legendTexts() const {
    QStringList texts;
    // Reads the text of every descendant named "legendRow".
    for (const QWidget* row : findChildren<QWidget*>(QStringLiteral("legendRow"))) {
        texts << legendRowText(row);
    }
    return texts;
}

// Counts as values, every section titled, all types in the legend, with a legend that does not
// shrink.
ReportRing* ReportRing::orderTypes(const QList<OrderTypeBreakdown>& rows, QWidget* parent) {
    QList<Entry> entries;
    for (const OrderTypeBreakdown& row : rows) {
        entries << Entry{double(row.count), row.orderType, QString::number(row.count)};
    }
    auto* ring = new ReportRing(entries, 32, 44, 200, false, -1, 16, false, parent);
    ring->setObjectName(QStringLiteral("orderTypeDonut"));
    return ring;
}

// Works for any row type with orderCount and name; used by both categories and staff.
template <typename Row>
ReportRing* ReportRing::_orderCounts(const QList<Row>& rows, const QString& objectName,
                                     QWidget* parent) {
    QList<Entry> entries;
    for (const Row& row : rows) {
        entries << Entry{double(row.orderCount), row.name, QString::number(row.orderCount)};
    }
    // Titles only from a 5 % share, at most six legend rows, and a legend that may shrink.
    auto* ring = new ReportRing(entries, 36, 40, 220, true, 6, 12, true, parent);
    ring->setObjectName(objectName);
    return ring;
}

ReportRing* ReportRing::categoryItems(const QList<CategoryPerformance>& rows, QWidget* parent) {
    return _orderCounts(rows, QStringLiteral("categoryOrdersPie"), parent);
}

ReportRing* ReportRing::staffOrders(const QList<StaffPerformance>& rows, QWidget* parent) {
    return _orderCounts(rows, QStringLiteral("staffOrdersPie"), parent);
}

ReportRing* ReportRing::paymentShare(const QList<PaymentMethodReport>& rows, QWidget* parent) {
    QList<Entry> entries;
    for (const PaymentMethodReport& row : rows) {
        // Values are money amounts; the legend figure is the formatted amount with the rupee sign.
        entries << Entry{row.totalAmount, row.method, rupeeSign() + _fmtNum(row.totalAmount)};
    }
    auto* ring = new ReportRing(entries, 36, 40, 220, false, -1, 16, true, parent);
    ring->setObjectName(QStringLiteral("paymentDonut"));
    return ring;
}

// ---- Ranked lists ----

namespace {

class InitialBadge final : public QWidget {
public:
    InitialBadge(const QString& letter, const QColor& colour, QWidget* parent)
        : QWidget(parent), _letter(letter), _colour(colour) {
        setObjectName(QStringLiteral("rankedBadge"));
        setFixedSize(32, 32);
    }
    QString letter() const { return _letter; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ScreenColors::withAlpha(_colour, 0.15));
        painter.drawEllipse(rect());
        QFont font = this->font();
        font.setPixelSize(12);
        font.setWeight(QFont::ExtraBold);
        painter.setFont(font);
        painter.setPen(_colour);
        painter.drawText(rect(), Qt::AlignCenter, _letter);
    }

private:
    QString _letter;
    QColor _colour;
};

// An amount in its row's series colour.
QLabel* rankedAmountLabel(const QString& text, const QColor& colour, TextStyle style,
                          QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("rankedAmount"));
    setTextStyle(label, style);
    setTextColor(label, colour);
    return label;
}

// Small secondary-tone text for the counts under or beside a row's title.
QLabel* rankedDetailLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("rankedDetail"));
    setTextStyle(label, TextStyle::semibold11, Tone::secondary);
    return label;
}

// One ranked row's column: the first line (title and amount), the bar, an optional line below.
struct RowParts {
    // Outer widget; its horizontal layout is where callers insert a leading badge or icon at index
    // 0.
    QWidget* row;
    // Vertical stack: first line, then the bar, then any detail line.
    QVBoxLayout* column;
    // Title and amount; callers add the title with stretch 1 so the amount stays right-aligned.
    QHBoxLayout* firstLine;
};

// Object names follow the position after sorting: rankedRow_0 is the first row.
RowParts rankedRow(qsizetype position, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("rankedRow_%1").arg(position));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    auto* columnHolder = new QWidget(row);
    auto* column = plainColumn(columnHolder);
    // Added to the column before anything else, so bars and detail lines always fall below it.
    auto* first = new QHBoxLayout;
    first->setSpacing(0);
    column->addLayout(first);
    line->addWidget(columnHolder, 1);
    return RowParts{row, column, first};
}

// Puts gapAbove pixels of space, then a progress track of the given height filled to fraction, at
// the end of the column.
void addBar(const RowParts& parts, const QColor& colour, double fraction, int gapAbove,
            int height) {
    parts.column->addSpacing(gapAbove);
    auto* bar = new ProgressTrack(colour, height, 6, parts.row);
    bar->setObjectName(QStringLiteral("rankedBar"));
    bar->setFraction(fraction);
    parts.column->addWidget(bar);
}

} // namespace

ReportRankedList::ReportRankedList(QWidget* parent) : QWidget(parent), _rows(plainColumn(this)) {
    // Rows are spaced 12 px apart; each factory fills the column with one row per input row.
    _rows->setSpacing(12);
}

ReportRankedList* ReportRankedList::categories(const QList<CategoryPerformance>& rows,
                                               QWidget* parent) {
    auto* list = new ReportRankedList(parent);
    list->setObjectName(QStringLiteral("categoryProgressBars"));
    const QList<CategoryPerformance> sorted = byRevenue(rows);
    // The top revenue is the reference, so the first bar is scaled against itself. E.g. revenues
    // 800 and 200 scale the second bar against 800. An empty list gives 1, but no rows are built.
    const double reference = sorted.isEmpty() ? 1 : sorted.first().revenue;
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        const CategoryPerformance& row = sorted.at(i);
        const QColor colour = _paletteColor(i);
        const RowParts parts = rankedRow(i, list);
        auto* name = new ElidedLabel(row.name, parts.row);
        name->setObjectName(QStringLiteral("rankedTitle"));
        setTextStyle(name, TextStyle::bold13);
        parts.firstLine->addWidget(name, 1);
        parts.firstLine->addWidget(rankedAmountLabel(rupeeSign() + _fmtNum(row.revenue), colour,
                                                     TextStyle::extraBold13, parts.row));
        parts.firstLine->addSpacing(8);
        // The count of a category is the units sold in it.
        parts.firstLine->addWidget(rankedDetailLabel(
            QString::number(row.orderCount) + QStringLiteral(" items sold"), parts.row));
        addBar(parts, colour, _fillFraction(row.revenue, reference), 6, 8);
        list->_rows->addWidget(parts.row);
    }
    return list;
}

ReportRankedList* ReportRankedList::staff(const QList<StaffPerformance>& rows, QWidget* parent) {
    auto* list = new ReportRankedList(parent);
    list->setObjectName(QStringLiteral("staffProgressBars"));
    const QList<StaffPerformance> sorted = byRevenue(rows);
    const double reference = sorted.isEmpty() ? 1 : sorted.first().revenue;
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        const StaffPerformance& row = sorted.at(i);
        const QColor colour = _paletteColor(i);
        const RowParts parts = rankedRow(i, list);
        auto* outer = static_cast<QHBoxLayout*>(parts.row->layout());
        // Inserting at index 0 puts the badge before the column, and the 12 px spacing at index 1
        // sits between them.
        outer->insertWidget(
            0, new InitialBadge(_initial(row.name, QStringLiteral("S")), colour, parts.row));
        outer->insertSpacing(1, 12);
        auto* name = new ElidedLabel(row.name, parts.row);
        name->setObjectName(QStringLiteral("rankedTitle"));
        setTextStyle(name, TextStyle::bold13);
        parts.firstLine->addWidget(name, 1);
        parts.firstLine->addWidget(rankedAmountLabel(rupeeSign() + _fmtNum(row.revenue), colour,
                                                     TextStyle::extraBold13, parts.row));
        addBar(parts, colour, _fillFraction(row.revenue, reference), 4, 6);
        // The detail line sits under the bar, e.g. "5 orders · Avg ₹…".
        parts.column->addSpacing(2);
        parts.column->addWidget(rankedDetailLabel(QString::number(row.orderCount) +
                                                      QStringLiteral(" orders \u00B7 Avg ") +
                                                      rupeeSign() + _fmtNum(row.avgOrderValue),
                                                  parts.row));
        list->_rows->addWidget(parts.row);
    }
    return list;
}

ReportRankedList* ReportRankedList::payments(const QList<PaymentMethodReport>& rows,
                                             QWidget* parent) {
    auto* list = new ReportRankedList(parent);
    list->setObjectName(QStringLiteral("paymentDetailsList"));
    // The reference is the sum of all amounts, not the largest, so bars show each method's share
    // of the total. E.g. amounts 300 and 700 scale against 1000.
    double reference = 0;
    for (const PaymentMethodReport& row : rows) {
        reference += row.totalAmount;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const PaymentMethodReport& row = rows.at(i);
        const QColor colour = _paletteColor(i);
        const RowParts parts = rankedRow(i, list);
        auto* tile = new QLabel(parts.row);
        tile->setObjectName(QStringLiteral("rankedIcon"));
        // The icon name is also stored as a property; the pixmap is drawn at the screen's pixel
        // ratio so it stays sharp.
        tile->setProperty("iconName", _paymentIcon(row.method));
        tile->setPixmap(
            AppIcons::pixmap(_paymentIcon(row.method), colour, 18, tile->devicePixelRatioF()));
        tile->setFixedSize(38, 38);
        tile->setAlignment(Qt::AlignCenter);
        // The tile background is the row colour at 12 % alpha, as an ARGB hex stylesheet colour
        // with rounded corners.
        tile->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 10px;")
                                .arg(ScreenColors::withAlpha(colour, 0.12).name(QColor::HexArgb)));
        auto* outer = static_cast<QHBoxLayout*>(parts.row->layout());
        outer->insertWidget(0, tile);
        outer->insertSpacing(1, 14);
        auto* method = new ElidedLabel(row.method, parts.row);
        method->setObjectName(QStringLiteral("rankedTitle"));
        setTextStyle(method, TextStyle::bold14);
        parts.firstLine->addWidget(method, 1);
        parts.firstLine->addWidget(rankedAmountLabel(rupeeSign() + _fmtNum(row.totalAmount), colour,
                                                     TextStyle::extraBold14, parts.row));
        addBar(parts, colour, _fillFraction(row.totalAmount, reference), 4, 6);
        parts.column->addSpacing(2);
        // The percentage comes from the row's own amountShare, not from the reference the bar
        // uses.
        parts.column->addWidget(rankedDetailLabel(QString::number(row.count) +
                                                      QStringLiteral(" transactions \u00B7 ") +
                                                      _fixed(row.amountShare, 1) + QLatin1Char('%'),
                                                  parts.row));
        list->_rows->addWidget(parts.row);
    }
    return list;
}

} // namespace reports_view
