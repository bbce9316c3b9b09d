#pragma once

#include <functional>

#include <QBrush>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QtCharts/QChartView>

class QBarSet;
class QCategoryAxis;
class QHBoxLayout;
class QLabel;
class QPieSeries;
class QStackedBarSeries;

// Chart building blocks shared by the dashboard and the reports, on Qt Charts, in the theme's
// colours and font. Each chart keeps what it draws readable for tests: values, labels, colours.

// Labels as a category axis takes them. Qt Charts reads axis labels as rich text, so each one
// is escaped (a name such as "<img src=...>" shows as written); and they must be unique, so a
// repeated label gets invisible zero-width marks appended. shownAxisLabel() undoes both.
QStringList uniqueAxisLabels(const QStringList& labels);
QString shownAxisLabel(const QString& label);

// The value axis of a chart: from 0 to `top`, a tick and a grid line every `interval`, each
// labelled by `format`.
struct ValueAxisScale {
    double top = 1;
    double interval = 1;
    std::function<QString(double)> format;
    bool showLabels = true;
};

// The value axis of `scale` in the theme's colours: grid lines, no axis line.
QCategoryAxis* insightValueAxis(const ValueAxisScale& scale);

// The category (bottom) axis of a bar chart: label font, whether a label wider than the room
// between its neighbours is cut there with an ellipsis (else it is drawn whole), and extra room
// at both ends, in categories, for labels wider than a bar.
struct CategoryAxisStyle {
    int pixelSize = 10;
    int weight = 600;
    bool truncate = true;
    double edgePadding = 0;
};

// One bar: its height, fill, category label and the tooltip shown while it is hovered.
struct ChartBar {
    double value = 0;
    QBrush brush;
    QString label;
    QString tooltip;
};

// A bar chart whose bars each have their own fill: one bar set per bar, stacked, so that every
// bar keeps the full width of its category. Horizontal grid lines only, no frame.
class InsightBarChart final : public QChartView {
    Q_OBJECT
public:
    explicit InsightBarChart(int height, QWidget* parent = nullptr);

    // `barWidth` in logical pixels. Bar i stands at position i; an empty label draws nothing.
    void setBars(const QList<ChartBar>& bars, const ValueAxisScale& axis, int barWidth,
                 CategoryAxisStyle categoryStyle = {});

    QStackedBarSeries* series() const { return _series; }
    QList<double> values() const;
    QStringList categoryLabels() const; // one per bar, as shown
    QStringList valueLabels() const;    // from 0 upward
    QList<QBrush> brushes() const;
    double top() const { return _axis.top; }
    double interval() const { return _axis.interval; }
    int barWidth() const { return _barWidth; }
    QString tooltip(int index) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _applyBarWidth();
    void _fitLabels(double perCategory);
    void _hovered(bool status, int index, QBarSet* set);

    QStackedBarSeries* _series = nullptr;
    QCategoryAxis* _categories = nullptr;
    QList<ChartBar> _bars;
    QStringList _shownLabels; // as on the axis, one per bar; empty for none
    ValueAxisScale _axis;
    CategoryAxisStyle _categoryStyle;
    int _barWidth = 16;
};

// One section of a ring chart: its value, colour and the label drawn on it (none when empty).
struct RingSection {
    double value = 0;
    QColor colour;
    QString label;
};

// A ring (donut) chart with a hole of `holeRadius` and a ring `thickness` wide, in logical
// pixels, shrunk to fit when the space is smaller; 3 pixels between sections. When no section
// has a value above 0 the sections are drawn alike, faint, with their labels in their colours.
class InsightRingChart final : public QChartView {
    Q_OBJECT
public:
    InsightRingChart(int holeRadius, int thickness, QWidget* parent = nullptr);

    void setSections(const QList<RingSection>& sections);

    QPieSeries* series() const { return _series; }
    QList<double> values() const;
    QStringList labels() const;
    QList<QColor> colours() const; // as drawn
    int holeRadius() const { return _holeRadius; }
    int thickness() const { return _thickness; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _applySize();

    QPieSeries* _series = nullptr;
    QList<double> _values;
    int _holeRadius;
    int _thickness;
};

// A rounded progress bar: the fill in `colour` over a track of the same colour at 10 %.
class ProgressTrack final : public QWidget {
    Q_OBJECT
public:
    ProgressTrack(const QColor& colour, int height, int radius, QWidget* parent = nullptr);

    void setFraction(double fraction); // clamped to 0..1
    double fraction() const { return _fraction; }
    QColor colour() const { return _colour; }
    void setTrackOpacity(double opacity);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _colour;
    double _fraction = 0;
    double _trackOpacity = 0.10;
    int _radius;
};

// A legend row: a 10 by 10 square of `colour` (corner radius 3), 8 pixels, then the text in
// the primary text colour (12 px, semi-bold), cut with an ellipsis when `elide` is set. A
// `figure` follows the text in brackets, "Cash (₹1.2K)", and is never cut: the text gives way.
QWidget* legendRow(const QColor& colour, const QString& text, bool elide, QWidget* parent,
                   const QString& figure = {});
// The text label inside a legend row.
QLabel* legendRowLabel(const QWidget* row);
// The whole text of a legend row, its figure included.
QString legendRowText(const QWidget* row);
// Puts `chart` and `legend` (a column of legend rows) side by side in `row`, each with half its
// width, but the legend never narrower than its figures need: a name gives way, a figure does
// not. A `snug` legend is never wider than its texts either; the chart takes the rest.
void shareWidthWithLegend(QHBoxLayout* row, QWidget* chart, QWidget* legend, bool snug = false);

// Applies the theme to a chart: no background or margins, no legend, series animations of
// 150 ms (linear).
void styleInsightChart(QChart* chart);
