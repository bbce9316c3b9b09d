#pragma once

#include <functional>

#include <QColor>
#include <QList>
#include <QString>

struct ReportDateRange;

// Display rules shared by the reports page and the dashboard: compact money and axis texts,
// the chart palette, label cuts and shares. Pure functions, no widgets.
namespace report_format {

// Money in cards, legends, lists and tooltips: "1.2K" from 1000, "1.5L" from 100000, else no
// decimals. Ties round away from zero.
QString _fmtNum(double value);
// Value-axis labels: as _fmtNum without decimals ("2K", "1L").
QString _fmtAxis(double value);
// Fixed-point text with `decimals` decimals, ties away from zero.
QString _fixed(double value, int decimals);

// Eight chart colours by position; entry i of a chart takes colour i mod 8.
const QList<QColor>& _chartPalette();
QColor _paletteColor(qsizetype position);

// The text cut to `keep` UTF-16 units and "…" when it is longer than `limit` units.
QString _cutLabel(const QString& text, int limit, int keep);
// The text before the first space, all of it when there is none.
QString _firstWord(const QString& text);
// value / total × 100; 0 when the total is 0 or less.
double _sharePercent(double value, double total);
// The share without decimals and "%": "38%".
QString _shareText(double value, double total);
// The first character in upper case, `fallback` for an empty name.
QString _initial(const QString& name, const QString& fallback);
// The fill of a progress bar: value / reference, none (0) when the reference is 0 or less.
double _fillFraction(double value, double reference);

// The payment method's icon (a ligature of the icon font): cash, card, mobile payment, else
// the general payment icon; the first match wins.
QString _paymentIcon(const QString& method);

// The range chip: "6/12 – 13/12/2025" (no leading zeros, no start year).
QString _rangeChipText(const ReportDateRange& range);

// A tick interval for a value axis running to `top` whose labels, written by `format`, read
// back as their own values, so each label names one round value once ("1.5L" is written "2L"
// by _fmtAxis and is no tick of it): the smallest of 1, 2, 2.5 and 5 times a power of ten, at
// least 1, that gives at most five intervals and such labels; 1 when top is 0 or less.
double _niceInterval(double top, const std::function<QString(double)>& format);
// The value of an axis label: digits, with "K" for thousands or "L" for lakhs.
double _readAxisLabel(const QString& label);

} // namespace report_format
