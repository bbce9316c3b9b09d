#include "core/widgets/insight_charts.h"

#include <algorithm>
#include <cmath>

#include <QCursor>
#include <QEasingCurve>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QToolTip>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QStackedBarSeries>

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/screen_ui.h"
#include "core/widgets/widget_style.h"

namespace {

constexpr QChar kZeroWidth(0x200B);
constexpr int kAnimationMs = 150;
constexpr int kSectionGap = 3;
constexpr double kEmptyOpacity = 0.18;
constexpr double kLabelGap = 6;
// Before an axis label (the labels are rich text): it stands a line lower.
const QString kLowerRow = QStringLiteral("<br>");

void prepareView(QChartView* view) {
    view->setRenderHint(QPainter::Antialiasing);
    view->setFrameShape(QFrame::NoFrame);
    view->setBackgroundBrush(Qt::NoBrush);
    setStyleProperty(view, "chartView", true);
    view->viewport()->setAutoFillBackground(false);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A chart's repaints (tooltips, animation) stay in its own view.
    view->setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    styleInsightChart(view->chart());
}

// `colour` at a low opacity over the card, as one opaque colour: the chart's animation of a
// section drops the alpha of its colour.
QColor faint(const QColor& colour) {
    const QColor card = AppTheme::cardColor();
    const auto mix = [](double over, double under) {
        return over * kEmptyOpacity + under * (1 - kEmptyOpacity);
    };
    return QColor::fromRgbF(float(mix(colour.redF(), card.redF())),
                            float(mix(colour.greenF(), card.greenF())),
                            float(mix(colour.blueF(), card.blueF())));
}

} // namespace

QCategoryAxis* insightValueAxis(const ValueAxisScale& scale) {
    auto* axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    const double top = scale.top > 0 ? scale.top : 1;
    const double interval = scale.interval > 0 ? scale.interval : top;
    // Labels sit on the end value of their category; the first one is 0 itself.
    axis->setStartValue(-interval * 1e-6);
    QStringList labels;
    QList<double> ticks;
    for (int k = 0; k <= 1000; ++k) {
        const double tick = k * interval;
        if (tick > top * (1 + 1e-9)) {
            break;
        }
        ticks << tick;
        labels << (scale.format ? scale.format(tick) : QString::number(tick));
    }
    labels = uniqueAxisLabels(labels);
    for (qsizetype i = 0; i < ticks.size(); ++i) {
        axis->append(labels.at(i), ticks.at(i));
    }
    axis->setRange(0, top);
    axis->setLabelsFont(AppFonts::font(10));
    axis->setLabelsBrush(AppTheme::textSecondary());
    axis->setLineVisible(false);
    axis->setGridLineVisible(true);
    axis->setGridLinePen(QPen(AppTheme::borderOverlay(), 1));
    axis->setShadesVisible(false);
    axis->setTruncateLabels(false);
    axis->setLabelsVisible(scale.showLabels);
    return axis;
}

QStringList uniqueAxisLabels(const QStringList& labels) {
    QStringList unique;
    for (const QString& label : labels) {
        // Empty labels are refused too.
        QString candidate = label.isEmpty() ? QString(kZeroWidth) : label.toHtmlEscaped();
        while (unique.contains(candidate)) {
            candidate += kZeroWidth;
        }
        unique << candidate;
    }
    return unique;
}

QString shownAxisLabel(const QString& label) {
    QString shown = label;
    if (shown.startsWith(kLowerRow)) {
        shown.remove(0, kLowerRow.size());
    }
    shown.remove(kZeroWidth);
    // The reverse of toHtmlEscaped(), "&amp;" last so that "&amp;lt;" gives "&lt;".
    shown.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return shown;
}

void styleInsightChart(QChart* chart) {
    chart->setBackgroundVisible(false);
    chart->setPlotAreaBackgroundVisible(false);
    // A little room at the sides keeps the first and last category labels whole.
    chart->setMargins(QMargins(6, 0, 6, 0));
    chart->setBackgroundRoundness(0);
    chart->legend()->hide();
    chart->setFont(AppFonts::font(10));
    chart->setAnimationOptions(QChart::SeriesAnimations);
    chart->setAnimationDuration(kAnimationMs);
    chart->setAnimationEasingCurve(QEasingCurve(QEasingCurve::Linear));
}

// ---- Bars ----

InsightBarChart::InsightBarChart(int height, QWidget* parent) : QChartView(new QChart, parent) {
    prepareView(this);
    setFixedHeight(height);
    connect(chart(), &QChart::plotAreaChanged, this, &InsightBarChart::_applyBarWidth);
}

void InsightBarChart::setBars(const QList<ChartBar>& bars, const ValueAxisScale& axis, int barWidth,
                              CategoryAxisStyle categoryStyle) {
    _bars = bars;
    _axis = axis;
    _barWidth = barWidth;
    _categoryStyle = categoryStyle;
    QChart* c = chart();
    c->removeAllSeries();
    for (QAbstractAxis* old : c->axes()) {
        c->removeAxis(old);
        delete old;
    }

    _series = new QStackedBarSeries;
    QStringList labels;
    for (qsizetype i = 0; i < bars.size(); ++i) {
        auto* set = new QBarSet(bars.at(i).label);
        for (qsizetype j = 0; j < bars.size(); ++j) {
            set->append(i == j ? bars.at(i).value : 0.0);
        }
        set->setBrush(bars.at(i).brush);
        set->setPen(Qt::NoPen);
        _series->append(set);
        labels << bars.at(i).label;
    }
    c->addSeries(_series);

    // Labels sit on the bars' positions; an axis of values (not Qt's category axis) keeps
    // repeated labels apart and leaves room at the ends for labels wider than a bar.
    auto* categories = new QCategoryAxis;
    _categories = categories;
    categories->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    categories->setStartValue(-0.5);
    _shownLabels = uniqueAxisLabels(labels);
    for (qsizetype i = 0; i < bars.size(); ++i) {
        if (!labels.at(i).isEmpty()) {
            categories->append(_shownLabels.at(i), double(i));
        }
    }
    const double padding = 0.5 + categoryStyle.edgePadding;
    categories->setRange(-padding, double(std::max<qsizetype>(bars.size(), 1)) - 1 + padding);
    categories->setLabelsFont(
        AppFonts::font(categoryStyle.pixelSize, static_cast<QFont::Weight>(categoryStyle.weight)));
    categories->setLabelsBrush(AppTheme::textSecondary());
    categories->setGridLineVisible(false);
    categories->setLineVisible(false);
    // The chart's own cut leaves a few letters where there is room for the whole label; the
    // labels are fitted to their room here instead.
    categories->setTruncateLabels(false);
    c->addAxis(categories, Qt::AlignBottom);
    _series->attachAxis(categories);

    QCategoryAxis* values = insightValueAxis(axis);
    c->addAxis(values, Qt::AlignLeft);
    _series->attachAxis(values);

    connect(_series, &QStackedBarSeries::hovered, this, &InsightBarChart::_hovered);
    _applyBarWidth();
}

QList<double> InsightBarChart::values() const {
    QList<double> list;
    for (const ChartBar& bar : _bars) {
        list << bar.value;
    }
    return list;
}

QStringList InsightBarChart::categoryLabels() const {
    QStringList list(_bars.size());
    for (QAbstractAxis* axis : chart()->axes(Qt::Horizontal)) {
        if (auto* categories = qobject_cast<QCategoryAxis*>(axis)) {
            for (const QString& label : categories->categoriesLabels()) {
                const int position = int(std::lround(categories->endValue(label)));
                if (position >= 0 && position < list.size()) {
                    list[position] = shownAxisLabel(label);
                }
            }
        }
    }
    return list;
}

QStringList InsightBarChart::valueLabels() const {
    QStringList list;
    for (QAbstractAxis* axis : chart()->axes(Qt::Vertical)) {
        if (auto* values = qobject_cast<QCategoryAxis*>(axis)) {
            for (const QString& label : values->categoriesLabels()) {
                list << shownAxisLabel(label);
            }
        }
    }
    return list;
}

QList<QBrush> InsightBarChart::brushes() const {
    QList<QBrush> list;
    if (_series) {
        for (QBarSet* set : _series->barSets()) {
            list << set->brush();
        }
    }
    return list;
}

QString InsightBarChart::tooltip(int index) const {
    return index >= 0 && index < _bars.size() ? _bars.at(index).tooltip : QString();
}

void InsightBarChart::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    _applyBarWidth();
}

void InsightBarChart::_applyBarWidth() {
    if (!_series || _bars.isEmpty()) {
        return;
    }
    double span = double(_bars.size());
    for (QAbstractAxis* axis : chart()->axes(Qt::Horizontal)) {
        if (auto* categories = qobject_cast<QCategoryAxis*>(axis)) {
            span = categories->max() - categories->min();
        }
    }
    const double perCategory = chart()->plotArea().width() / span;
    if (perCategory <= 0) {
        return;
    }
    _series->setBarWidth(std::clamp(_barWidth / perCategory, 0.01, 1.0));
    _fitLabels(perCategory);
}

void InsightBarChart::_fitLabels(double perCategory) {
    if (!_categoryStyle.truncate || !_categories) {
        return;
    }
    const QFontMetricsF metrics(_categories->labelsFont());
    QList<double> widths;
    QStringList all;
    for (const ChartBar& bar : _bars) {
        widths << metrics.horizontalAdvance(bar.label);
        all << bar.label;
    }
    const qsizetype count = _bars.size();
    // Labels are centred on their bars, `perCategory` apart, in `rows` rows taken in turn (a
    // label's neighbours on its row are `rows` bars away). A label keeps its whole width where
    // its neighbours leave the room (a short neighbour leaves more than half), and is cut with
    // an ellipsis only where it would come nearer than a small gap to the next one.
    // The end labels may reach past the plot, under the value axis's labels (which stand above
    // the category labels) and into the chart's margin, up to a small gap from the view's edges.
    const QRectF plot = chart()->plotArea();
    const double edge = perCategory * (0.5 + _categoryStyle.edgePadding);
    const double leftEdge = edge + std::max(plot.left() - kLabelGap / 2, 0.0);
    const double rightEdge =
        edge + std::max(chart()->size().width() - plot.right() - kLabelGap / 2, 0.0);
    const auto fit = [&](int rows) {
        const double reach = rows * perCategory - kLabelGap; // two neighbours' half-widths
        QStringList fitted(count);
        for (int row = 0; row < rows; ++row) {
            double previousHalf = 0;
            for (qsizetype i = row; i < count; i += rows) {
                const qsizetype next = i + rows;
                const double leftHalf =
                    i < rows ? leftEdge + i * perCategory : reach - previousHalf;
                // The next label is sure of an equal share; what it does not need is this one's.
                const double nextShare = next < count ? std::min(widths.at(next), reach) : 0;
                const double rightHalf = next < count ? reach - nextShare / 2
                                                      : rightEdge + (count - 1 - i) * perCategory;
                const double room = std::max(2 * std::min(leftHalf, rightHalf), 0.0);
                const QString& label = _bars.at(i).label;
                fitted[i] =
                    widths.at(i) <= room ? label : metrics.elidedText(label, Qt::ElideRight, room);
                previousHalf = metrics.horizontalAdvance(fitted.at(i)) / 2;
            }
        }
        return fitted;
    };
    const auto shownLength = [](const QStringList& labels) {
        qsizetype length = 0;
        for (const QString& label : labels) {
            length += label.size();
        }
        return length;
    };
    // Where one row cuts labels, every other label goes a line lower, if that shows more of
    // them: twice the room each, one line more below the axis.
    QStringList fitted = fit(1);
    bool staggered = false;
    if (count > 1 && fitted != all) {
        const QStringList twoRows = fit(2);
        if (shownLength(twoRows) > shownLength(fitted)) {
            fitted = twoRows;
            staggered = true;
        }
    }
    fitted = uniqueAxisLabels(fitted);
    if (staggered) {
        for (qsizetype i = 1; i < fitted.size(); i += 2) {
            fitted[i].prepend(kLowerRow);
        }
    }
    if (fitted == _shownLabels) {
        return;
    }
    for (qsizetype i = 0; i < _bars.size(); ++i) {
        if (!_bars.at(i).label.isEmpty()) {
            _categories->remove(_shownLabels.at(i));
        }
    }
    for (qsizetype i = 0; i < _bars.size(); ++i) {
        if (!_bars.at(i).label.isEmpty()) {
            _categories->append(fitted.at(i), double(i));
        }
    }
    _shownLabels = fitted;
}

void InsightBarChart::_hovered(bool status, int index, QBarSet* set) {
    if (!status) {
        QToolTip::hideText();
        return;
    }
    const int bar = _series ? int(_series->barSets().indexOf(set)) : -1;
    Q_UNUSED(index);
    const QString text = tooltip(bar);
    if (!text.isEmpty()) {
        // A tool tip guesses rich text from its content; the tip names items.
        QToolTip::showText(QCursor::pos(), Qt::convertFromPlainText(text), this);
    }
}

// ---- Rings ----

InsightRingChart::InsightRingChart(int holeRadius, int thickness, QWidget* parent)
    : QChartView(new QChart, parent), _holeRadius(holeRadius), _thickness(thickness) {
    prepareView(this);
    connect(chart(), &QChart::plotAreaChanged, this, &InsightRingChart::_applySize);
}

void InsightRingChart::setSections(const QList<RingSection>& sections) {
    QChart* c = chart();
    c->removeAllSeries();
    _series = new QPieSeries;
    _values.clear();
    double total = 0;
    for (const RingSection& section : sections) {
        _values << section.value;
        total += std::max(section.value, 0.0);
    }
    // With nothing to share out, a ring of equal faint sections still carries each label
    // ("0%"), in the section's own colour, rather than drawing nothing.
    const bool empty = !(total > 0);
    for (const RingSection& section : sections) {
        auto* slice = new QPieSlice(section.label, empty ? 1.0 : section.value);
        slice->setColor(empty ? faint(section.colour) : section.colour);
        // The card colour between sections reads as a gap.
        slice->setPen(QPen(AppTheme::cardColor(), kSectionGap));
        slice->setLabelVisible(!section.label.isEmpty());
        slice->setLabelPosition(QPieSlice::LabelInsideNormal);
        slice->setLabelBrush(empty ? QBrush(section.colour) : QBrush(Qt::white));
        slice->setLabelFont(AppFonts::font(11, QFont::ExtraBold));
        _series->append(slice);
    }
    c->addSeries(_series);
    _applySize();
}

QList<double> InsightRingChart::values() const {
    return _values;
}

QStringList InsightRingChart::labels() const {
    QStringList list;
    if (_series) {
        for (QPieSlice* slice : _series->slices()) {
            list << (slice->isLabelVisible() ? slice->label() : QString());
        }
    }
    return list;
}

QList<QColor> InsightRingChart::colours() const {
    QList<QColor> list;
    if (_series) {
        for (QPieSlice* slice : _series->slices()) {
            list << slice->color();
        }
    }
    return list;
}

QSize InsightRingChart::sizeHint() const {
    const int diameter = 2 * (_holeRadius + _thickness) + 8;
    return QSize(diameter, diameter);
}

void InsightRingChart::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    _applySize();
}

void InsightRingChart::_applySize() {
    if (!_series) {
        return;
    }
    const QRectF area = chart()->plotArea();
    const double side = std::min(area.width(), area.height());
    if (side <= 0) {
        return;
    }
    const double outer = _holeRadius + _thickness;
    const double pieSize = std::min(1.0, 2 * outer / side);
    _series->setPieSize(pieSize);
    _series->setHoleSize(pieSize * _holeRadius / outer);
}

// ---- Progress ----

ProgressTrack::ProgressTrack(const QColor& colour, int height, int radius, QWidget* parent)
    : QWidget(parent), _colour(colour), _radius(radius) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProgressTrack::setFraction(double fraction) {
    _fraction = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    update();
}

void ProgressTrack::setTrackOpacity(double opacity) {
    _trackOpacity = opacity;
    update();
}

void ProgressTrack::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = rect();
    const double radius = std::min<double>(_radius, track.height() / 2);
    painter.setBrush(ScreenColors::withAlpha(_colour, _trackOpacity));
    painter.drawRoundedRect(track, radius, radius);
    if (_fraction > 0) {
        QRectF fill = track;
        fill.setWidth(track.width() * _fraction);
        painter.setBrush(_colour);
        painter.drawRoundedRect(fill, radius, radius);
    }
}

// ---- Legend ----

namespace {
class LegendSquare final : public QWidget {
public:
    LegendSquare(const QColor& colour, QWidget* parent) : QWidget(parent), _colour(colour) {
        setFixedSize(10, 10);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(_colour);
        painter.drawRoundedRect(rect(), 3, 3);
    }

private:
    QColor _colour;
};
} // namespace

QWidget* legendRow(const QColor& colour, const QString& text, bool elide, QWidget* parent,
                   const QString& figure) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("legendRow"));
    row->setProperty("legendColour", colour);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new LegendSquare(colour, row), 0, Qt::AlignVCenter);
    auto* texts = new QHBoxLayout;
    texts->setSpacing(4);
    QLabel* label = elide ? new ElidedLabel(text, row) : new QLabel(text, row);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QStringLiteral("legendText"));
    setTextStyle(label, TextStyle::semibold12);
    texts->addWidget(label);
    if (!figure.isEmpty()) {
        auto* value = new QLabel(QStringLiteral("(") + figure + QLatin1Char(')'), row);
        value->setTextFormat(Qt::PlainText);
        value->setObjectName(QStringLiteral("legendFigure"));
        setTextStyle(value, TextStyle::semibold12);
        texts->addWidget(value);
    }
    // An eliding text without a figure fills the row; otherwise the row ends after the text.
    const bool fills = elide && figure.isEmpty();
    layout->addLayout(texts, fills ? 1 : 0);
    if (!fills) {
        layout->addStretch();
    }
    return row;
}

QLabel* legendRowLabel(const QWidget* row) {
    return row->findChild<QLabel*>(QStringLiteral("legendText"));
}

QString legendRowText(const QWidget* row) {
    const QLabel* label = legendRowLabel(row);
    auto* elided = qobject_cast<const ElidedLabel*>(label);
    QString text = elided ? elided->fullText() : label->text();
    if (const auto* figure = row->findChild<QLabel*>(QStringLiteral("legendFigure"))) {
        text += QLatin1Char(' ') + figure->text();
    }
    return text;
}

namespace {
// Keeps a legend at least as wide as its figures need (and, snug, at most as wide as its texts),
// measured when it is first shown, once its labels have their style's font.
class LegendWidth final : public QObject {
public:
    LegendWidth(bool snug, QWidget* legend) : QObject(legend), _snug(snug) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* legend = static_cast<QWidget*>(watched);
            legend->ensurePolished();
            legend->setMinimumWidth(legend->layout()->minimumSize().width());
            if (_snug) {
                legend->setMaximumWidth(
                    std::max(legend->minimumWidth(), legend->layout()->sizeHint().width()));
            }
        }
        return false;
    }

private:
    bool _snug;
};
} // namespace

void shareWidthWithLegend(QHBoxLayout* row, QWidget* chart, QWidget* legend, bool snug) {
    chart->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    legend->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    legend->installEventFilter(new LegendWidth(snug, legend));
    row->addWidget(chart, 1);
    row->addWidget(legend, 1);
}
