#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include "features/analytics/models/analytics_summary.h"

// What the dashboard shows, worked out from the analytics records without widgets.
namespace dashboard_figures {

inline constexpr QRgb kIndigo = 0xFF6366F1;

// One key figure card.
struct KpiData {
    QString label;
    QString value;
    QString icon;
    QColor accent;
    QString badge;
};

// "Revenue", "Avg Order", "Items Sold", "Cancel Rate", in this order.
QList<KpiData> _kpiData(const AnalyticsSummary& summary);

// Palettes by position: five, four (the first four) or six colours (the five and violet).
QColor _palette5(qsizetype position);
QColor _palette4(qsizetype position);
QColor _palette6(qsizetype position);

// The hourly bars' axis label: "12a", "3a", "12p", "3p"...; empty for an hour that is not a
// multiple of 3.
QString _hourLabel(int hour);
// The hourly tooltip: "3:00 PM", a line break, "4 orders".
QString _hourTooltip(int hour, int count);
// A copy sorted by hour.
QList<HourlyTraffic> _sortedByHour(QList<HourlyTraffic> hours);
// The position of the first hour with the top count, or -1 when the top count is 0 or less.
qsizetype _peakIndex(const QList<HourlyTraffic>& sortedHours);

// The position badge colour of top seller p (1 to 5); 4 and 5 take the secondary text colour.
QColor _positionColour(int position);

} // namespace dashboard_figures
