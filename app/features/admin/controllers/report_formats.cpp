/*
 * Formats report money and axis texts, picks chart colours and works out value-axis tick steps.
 * _fixed does all rounding; compact scales by 100000 (suffix L) or 1000 (suffix K), and _fmtNum
 * and _fmtAxis differ only in decimals. _niceInterval and _readAxisLabel work as a pair: candidate
 * ticks are written with the caller's formatter and parsed back, and steps whose labels land on
 * another value are rejected. The palette comes from ScreenColors and is indexed cyclically.
 */
#include "features/admin/controllers/report_formats.h"

#include <algorithm>
#include <cmath>

#include "core/theme/screen_colors.h"
#include "features/admin/providers/report_date_range_provider.h"

namespace report_format {

// Non-finite values are printed unrounded. Example: 1.25 with 1 decimal gives scaled 12.5, nudged
// up and rounded to 13, so "1.3".
QString _fixed(double value, int decimals) {
    if (!std::isfinite(value)) {
        return QString::number(value);
    }
    const double scale = std::pow(10.0, decimals);
    // Ties away from zero; the small nudge absorbs binary noise such as 1.25 stored as 1.2499..
    double scaled = value * scale;
    scaled = std::round(scaled + (scaled >= 0 ? 1e-9 : -1e-9));
    const double rounded = scaled / scale;
    // Comparing with 0 turns a rounded -0.0 into 0.0, so -0.004 at 2 decimals prints "0.00", not
    // "-0.00".
    return QString::number(rounded == 0 ? 0.0 : rounded, 'f', decimals);
}

namespace {
// Thresholds are tested largest first. Below 1000 the decimals argument is ignored. Example:
// 150000 with 1 decimal gives 1.5 and "1.5L"; 999 gives "999". Negative values always take the
// last branch.
QString compact(double value, int decimals) {
    if (value >= 100000) {
        return _fixed(value / 100000, decimals) + QLatin1Char('L');
    }
    if (value >= 1000) {
        return _fixed(value / 1000, decimals) + QLatin1Char('K');
    }
    return _fixed(value, 0);
}
} // namespace

QString _fmtNum(double value) {
    return compact(value, 1);
}

QString _fmtAxis(double value) {
    return compact(value, 0);
}

const QList<QColor>& _chartPalette() {
    return ScreenColors::chartSeries();
}

QColor _paletteColor(qsizetype position) {
    const QList<QColor>& palette = _chartPalette();
    // The palette repeats, so position size + 1 takes the second colour.
    return palette.at(position % palette.size());
}

QString _cutLabel(const QString& text, int limit, int keep) {
    return text.size() > limit ? text.left(keep) + QChar(0x2026) : text;
}

QString _firstWord(const QString& text) {
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    return space < 0 ? text : text.left(space);
}

double _sharePercent(double value, double total) {
    return total > 0 ? value / total * 100 : 0;
}

QString _shareText(double value, double total) {
    return _fixed(_sharePercent(value, total), 0) + QLatin1Char('%');
}

QString _initial(const QString& name, const QString& fallback) {
    return name.isEmpty() ? fallback : name.left(1).toUpper();
}

double _fillFraction(double value, double reference) {
    // The negated test also sends NaN to 0, which a plain `reference <= 0` would let through.
    if (!(reference > 0)) {
        return 0;
    }
    return std::clamp(value / reference, 0.0, 1.0);
}

QString _paymentIcon(const QString& method) {
    // Matching is by substring, in this order, so a method naming both cash and card gets the cash
    // icon.
    const QString lower = method.toLower();
    if (lower.contains(QLatin1String("cash"))) {
        return QStringLiteral("payments");
    }
    if (lower.contains(QLatin1String("card")) || lower.contains(QLatin1String("credit"))) {
        return QStringLiteral("credit_card");
    }
    if (lower.contains(QLatin1String("upi")) || lower.contains(QLatin1String("online"))) {
        return QStringLiteral("phone_android");
    }
    return QStringLiteral("account_balance_wallet");
}

QString _rangeChipText(const ReportDateRange& range) {
    const QDate start = range.start.date();
    const QDate end = range.end.date();
    // The numbers are inserted without padding, so single-digit days and months have no leading
    // zero.
    return QStringLiteral("%1/%2 \u2013 %3/%4/%5")
        .arg(start.day())
        .arg(start.month())
        .arg(end.day())
        .arg(end.month())
        .arg(end.year());
}

// Only one trailing K or L is stripped. Unreadable digits, including a bare "K", give NaN, and any
// comparison with NaN is false.
double _readAxisLabel(const QString& label) {
    double unit = 1;
    QString digits = label;
    if (label.endsWith(QLatin1Char('K'))) {
        unit = 1000;
        digits.chop(1);
    } else if (label.endsWith(QLatin1Char('L'))) {
        unit = 100000;
        digits.chop(1);
    }
    bool ok = false;
    const double value = digits.toDouble(&ok);
    return ok ? value * unit : std::nan("");
}

double _niceInterval(double top, const std::function<QString(double)>& format) {
    // Rejects zero, negative, NaN and infinite tops.
    if (!(top > 0) || !std::isfinite(top)) {
        return 1;
    }
    // Steps from the one that gives at most five intervals upward, until every tick's label
    // reads back as the tick; a step as large as the axis always does, so this ends.
    const double rough = std::max(top / 5, 1.0);
    // Example with _fmtAxis and top 150000: rough is 30000 and power 10000. 20000 and 25000 fail
    // at 120000 and 125000, both written "1L". 50000 fails at 150000, written "2L". With power
    // 100000, the ticks of step 100000 read back exactly.
    double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (;;) {
        for (const double factor : {1.0, 2.0, 2.5, 5.0}) {
            const double step = factor * power;
            // Power has overflowed to infinity, so the whole axis is one interval.
            if (!std::isfinite(step)) {
                return top;
            }
            if (step < rough) {
                continue;
            }
            bool exact = true;
            // The 1e-9 slack keeps the last tick when top is a multiple of step but carries float
            // error.
            for (double tick = step; tick <= top * (1 + 1e-9) && exact; tick += step) {
                exact = std::abs(_readAxisLabel(format(tick)) - tick) < step * 1e-6;
            }
            // Accepting step >= top even when inexact guarantees the loop ends.
            if (exact || step >= top) {
                return step;
            }
        }
        power *= 10;
    }
}

} // namespace report_format
