#pragma once

#include <QList>
#include <QPointF>
#include <QStringList>
#include <QWidget>
#include <QtCharts/QChartView>

#include "features/analytics/models/analytics_summary.h"

class InsightBarChart;
class InsightRingChart;
class QAreaSeries;
class QLineSeries;
class QScatterSeries;

// The contents of the dashboard's cards. Each draws the list it is given and keeps no state;
// none changes the list (sorting works on a copy).
namespace dashboard_view {

// A smooth curve through `points` (in order of x) that never swings above or below them
// between two neighbours: each segment stays within the heights of its two ends.
QList<QPointF> salesCurve(const QList<QPointF>& points);

// The last seven days' sales: a curved indigo line with dots over a fading area.
class SalesTrendLineChart final : public QChartView {
    Q_OBJECT
public:
    explicit SalesTrendLineChart(const QList<SalesTrendPoint>& points, QWidget* parent = nullptr);

    // The dots (x = position, y = total).
    QList<QPointF> points() const;
    // The drawn line, and the upper and lower bounds of the area under it.
    QList<QPointF> curve() const;
    QList<QPointF> areaTop() const;
    QList<QPointF> areaBottom() const;
    QStringList bottomLabels() const;
    QStringList leftLabels() const;
    double gridInterval() const { return _interval; }
    QString tooltip(int index) const;

private:
    QScatterSeries* _dots = nullptr;
    QLineSeries* _line = nullptr;
    QAreaSeries* _area = nullptr;
    double _interval = 1;
};

// Today's orders by hour, in hour order; the first busiest hour in amber.
class HourlyTrafficBarChart final : public QWidget {
    Q_OBJECT
public:
    explicit HourlyTrafficBarChart(const QList<HourlyTraffic>& hours, QWidget* parent = nullptr);
    InsightBarChart* chart() const { return _chart; }
    // The highlighted bar's position, -1 for none.
    qsizetype peak() const { return _peak; }

private:
    InsightBarChart* _chart;
    qsizetype _peak = -1;
};

// A ring with its legend: payment methods (five colours) or order types (four colours).
class DashboardRing final : public QWidget {
    Q_OBJECT
public:
    static DashboardRing* paymentMethods(const QList<PaymentMethodStat>& rows, QWidget* parent);
    static DashboardRing* orderTypes(const QList<OrderBreakdown>& rows, QWidget* parent);

    InsightRingChart* chart() const { return _chart; }
    QStringList legendTexts() const;

private:
    // `figures`, where given, follow the legends in brackets: "Takeaway (1)".
    DashboardRing(const QList<double>& values, const QStringList& legends,
                  const QStringList& figures, int paletteSize, int holeRadius, int thickness,
                  QWidget* parent);
    InsightRingChart* _chart;
};

// The first five top sellers, as ranked by the summary.
QWidget* topItemsList(const QList<TopItem>& items, QWidget* parent);
// The six largest categories by revenue, each with a bar against the largest.
QWidget* categorySalesBars(const QList<CategorySale>& categories, QWidget* parent);
// Every staff member by revenue, each with a bar against the largest.
QWidget* staffPerformanceList(const QList<WaiterPerformance>& staff, QWidget* parent);

} // namespace dashboard_view
