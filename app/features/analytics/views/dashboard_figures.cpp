/*
 * Turns the analytics summary and hourly traffic into what the dashboard draws: four figure cards,
 * colours picked by position, hour labels and tooltips, the busiest hour and top-seller badge
 * colours. Everything is stateless except one palette, built once and shared by the three pickers.
 * _peakIndex expects the list as _sortedByHour returns it.
 */
#include "features/analytics/views/dashboard_figures.h"

#include <algorithm>
#include <cmath>

#include "core/theme/app_theme.h"
#include "core/theme/screen_colors.h"
#include "core/utils/money.h"
#include "features/admin/controllers/report_formats.h"

using report_format::_fixed;
using report_format::_fmtNum;

namespace dashboard_figures {
namespace {
const QList<QColor>& six() {
    // Built on the first call and kept; each picker below indexes this one list.
    static const QList<QColor> palette = ScreenColors::chartSeries().mid(0, 6);
    return palette;
}
} // namespace

QList<KpiData> _kpiData(const AnalyticsSummary& summary) {
    // The threshold is inclusive: a rate of 5 reads "Healthy" in green, while 5.1 reads "High" in
    // red.
    const double rate = summary.cancellationRateToday;
    // A rate that is not a number is not healthy.
    const bool healthy = rate <= 5;
    return {
        KpiData{QStringLiteral("Revenue"), rupeeSign() + _fmtNum(summary.salesToday),
                QStringLiteral("payments"), ScreenColors::green(),
                QString::number(summary.ordersToday) + QStringLiteral(" orders today")},
        KpiData{QStringLiteral("Avg Order"), rupeeSign() + _fmtNum(summary.averageOrderValueToday),
                QStringLiteral("trending_up"), ScreenColors::indigo(),
                QStringLiteral("Per order value")},
        KpiData{QStringLiteral("Items Sold"), QString::number(summary.totalItemsSoldToday),
                QStringLiteral("shopping_bag"), ScreenColors::amber(),
                QStringLiteral("Total today")},
        KpiData{QStringLiteral("Cancel Rate"), _fixed(rate, 1) + QLatin1Char('%'),
                QStringLiteral("cancel"), healthy ? ScreenColors::green() : ScreenColors::red(),
                healthy ? QStringLiteral("Healthy") : QStringLiteral("High")},
    };
}

QColor _palette5(qsizetype position) {
    // Positions wrap: 7 gives 7 % 5 = 2, the third colour.
    return six().at(position % 5);
}
QColor _palette4(qsizetype position) {
    return six().at(position % 4);
}
QColor _palette6(qsizetype position) {
    return six().at(position % 6);
}

QString _hourLabel(int hour) {
    // 13 gives an empty label; 15 passes, skips the 0 and 12 cases and becomes "3p".
    if (hour % 3 != 0) {
        return {};
    }
    if (hour == 0) {
        return QStringLiteral("12a");
    }
    if (hour == 12) {
        return QStringLiteral("12p");
    }
    return hour < 12 ? QString::number(hour) + QLatin1Char('a')
                     : QString::number(hour - 12) + QLatin1Char('p');
}

QString _hourTooltip(int hour, int count) {
    // Hour 0 shows as 12 AM, 12 as 12 PM and 15 as 3 PM.
    const int clock = hour == 0 ? 12 : (hour > 12 ? hour - 12 : hour);
    return QString::number(clock) + QStringLiteral(":00 ") +
           (hour >= 12 ? QStringLiteral("PM") : QStringLiteral("AM")) + QLatin1Char('\n') +
           QString::number(count) + QStringLiteral(" orders");
}

QList<HourlyTraffic> _sortedByHour(QList<HourlyTraffic> hours) {
    // The sort is stable, so entries sharing an hour keep their given order.
    std::stable_sort(
        hours.begin(), hours.end(),
        [](const HourlyTraffic& a, const HourlyTraffic& b) { return a.hour < b.hour; });
    return hours;
}

qsizetype _peakIndex(const QList<HourlyTraffic>& sortedHours) {
    // Starting at 0 means negative counts never become the top, and an empty list returns -1.
    int top = 0;
    for (const HourlyTraffic& hour : sortedHours) {
        top = std::max(top, hour.count);
    }
    if (top <= 0) {
        return -1;
    }
    // Returns the first index holding the top: counts [2, 5, 5] give index 1.
    for (qsizetype i = 0; i < sortedHours.size(); ++i) {
        if (sortedHours.at(i).count == top) {
            return i;
        }
    }
    return -1;
}

QColor _positionColour(int position) {
    switch (position) {
    case 1:
        return ScreenColors::amber();
    case 2:
        return ScreenColors::slate();
    case 3:
        return ScreenColors::bronze();
    default:
        return AppTheme::textSecondary();
    }
}

} // namespace dashboard_figures
