/*
 * Builds a modal dialog with a start calendar and an end calendar under a summary label, and
 * Cancel and Save buttons below. Both calendars are RangeCalendars that paint the chosen range
 * themselves. Selection changes go through _setStart and _setEnd, which keep the start no later
 * than the end. _refresh then pushes the pair back into both calendars, the summary and the
 * painted range. The end calendar's minimum follows the start. Given colours, every part gets that
 * palette and style sheet before it is polished.
 */
#include "platform/widgets/date_range_picker.h"

#include <algorithm>

#include <QCalendarWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The calendar's navigation bar and grid draw with the palette's base and text colours rather
// than the style's defaults, so both themes read well. The colours are written out: a sheet's
// palette() is the application's, whatever the widget's own.
QString calendarStyle(const QPalette& colours) {
    // %1 is the base colour, %2 the text colour and %3 the hover fill; HexArgb keeps their alpha.
    // The selected item's background stays transparent because paintCell draws the selection
    // itself.
    return QStringLiteral(R"(
QCalendarWidget QWidget#qt_calendar_navigationbar { background-color: %1; }
QCalendarWidget QToolButton {
    color: %2;
    background: transparent;
    border: none;
    border-radius: 8px;
    padding: 4px 8px;
    font-size: 14px;
    font-weight: 600;
}
QCalendarWidget QToolButton:hover { background-color: %3; }
QCalendarWidget QToolButton::menu-indicator { image: none; width: 0; }
QCalendarWidget QAbstractItemView {
    background-color: %1;
    color: %2;
    border: none;
    selection-background-color: transparent;
    selection-color: %2;
    outline: 0;
}
QCalendarWidget QAbstractItemView::item { padding: 0px; }
QCalendarWidget QAbstractItemView::item:selected { background: transparent; }
QCalendarWidget QSpinBox { min-width: 64px; }
)")
        .arg(colours.color(QPalette::Base).name(QColor::HexArgb),
             colours.color(QPalette::Text).name(QColor::HexArgb),
             colours.color(QPalette::AlternateBase).name(QColor::HexArgb));
}

// The fixed English (US) locale gives a three-letter month, a two-digit day and a four-digit year,
// whatever the system's locale.
QString dayText(QDate day) {
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(day, QStringLiteral("MMM dd, yyyy"));
}

// A month calendar that draws a range: the days between the two ends tinted, the ends filled
// with the highlight colour, days of other months and days outside the bounds faded.
class RangeCalendar final : public QCalendarWidget {
public:
    using QCalendarWidget::QCalendarWidget;

    void setRange(QDate start, QDate end) {
        _start = start;
        _end = end;
        // updateCells repaints the cells without touching the selection.
        updateCells();
    }

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override {
        const QPalette& p = palette();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // A one-day range has both ends on the same day.
        const bool end = date == _start || date == _end;
        const bool inside = date > _start && date < _end;
        // The cell is inset so the days have gaps between rows.
        const QRectF cell = QRectF(rect).adjusted(1, 3, -1, -3);
        // The tinted band is drawn only when the range spans more than one day; a single day shows
        // just its dot.
        if (inside || (end && _start != _end)) {
            QColor tint = p.color(QPalette::Highlight);
            tint.setAlphaF(0.16f);
            QRectF band = QRectF(rect).adjusted(0, 3, 0, -3); // no gaps between the days
            // The start's band begins at its centre and the end's band stops at its centre, so the
            // band runs from dot to dot.
            if (date == _start) {
                band.setLeft(cell.center().x());
            }
            if (date == _end) {
                band.setRight(cell.center().x());
            }
            painter->fillRect(band, tint);
        }
        if (end) {
            const qreal side = std::min(cell.width(), cell.height());
            const QRectF dot(cell.center().x() - side / 2, cell.center().y() - side / 2, side,
                             side);
            painter->setPen(Qt::NoPen);
            painter->setBrush(p.color(QPalette::Highlight));
            painter->drawEllipse(dot);
        } else if (date == QDate::currentDate()) {
            const qreal side = std::min(cell.width(), cell.height()) - 1;
            const QRectF ring(cell.center().x() - side / 2, cell.center().y() - side / 2, side,
                              side);
            painter->setPen(QPen(p.color(QPalette::Highlight), 1));
            painter->setBrush(Qt::NoBrush);
            painter->drawEllipse(ring);
        }
        QColor text = p.color(QPalette::Text);
        const bool otherMonth = date.month() != monthShown() || date.year() != yearShown();
        if (end) {
            text = p.color(QPalette::HighlightedText);
        } else if (date < minimumDate() || date > maximumDate()) {
            text = p.color(QPalette::Disabled, QPalette::Text);
        } else if (otherMonth) {
            text = p.color(QPalette::PlaceholderText);
        }
        QFont font = painter->font();
        font.setWeight(end ? QFont::Bold : QFont::Normal);
        painter->setFont(font);
        painter->setPen(text);
        painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
        // Restoring the painter leaves the next cell with the calendar's own pen, brush and font.
        painter->restore();
    }

private:
    QDate _start;
    QDate _end;
};

QCalendarWidget* makeCalendar(const QString& objectName, const QPalette& colours, QWidget* parent) {
    auto* calendar = new RangeCalendar(parent);
    calendar->setObjectName(objectName);
    // Matches the summary's locale, so the month and day names are English too.
    calendar->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    calendar->setGridVisible(false);
    calendar->setPalette(colours); // before the sheet polishes it: it keeps that palette
    calendar->setStyleSheet(calendarStyle(colours));
    calendar->setMinimumSize(300, 260);
    // Plain arrows in the text colour instead of the style's icons, which stay dark in the
    // dark theme.
    const auto arrow = [calendar](const char* name, const QString& glyph) {
        // Looks the buttons up by Qt's internal object names; if one is not found, it keeps its
        // icon.
        if (auto* button = calendar->findChild<QToolButton*>(QString::fromLatin1(name))) {
            button->setIcon(QIcon());
            button->setText(glyph);
        }
    };
    arrow("qt_calendar_prevmonth", QStringLiteral("\u2039"));
    arrow("qt_calendar_nextmonth", QStringLiteral("\u203A"));
    return calendar;
}

QWidget* labelledColumn(const QString& caption, QCalendarWidget* calendar, QWidget* parent) {
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* label = new QLabel(caption, column);
    QFont font = label->font();
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(label);
    // The stretch of 1 gives the calendar the column's spare height.
    layout->addWidget(calendar, 1);
    return column;
}

} // namespace

DateRangePickerDialog::DateRangePickerDialog(QDate minDate, QDate maxDate, QDate initialStart,
                                             QDate initialEnd, QWidget* parent,
                                             const std::optional<Colours>& colours)
    : QDialog(parent)
    , _minDate(minDate.isValid() ? minDate : QDate(1900, 1, 1))
    , _maxDate(maxDate.isValid() ? maxDate : QDate::currentDate())
    , _startCalendar(makeCalendar(QStringLiteral("dateRangeStartCalendar"),
                                  colours ? colours->palette : palette(), this))
    , _endCalendar(makeCalendar(QStringLiteral("dateRangeEndCalendar"),
                                colours ? colours->palette : palette(), this))
    , _summary(new QLabel(this))
    , _saveButton(new QPushButton(QStringLiteral("Save"), this))
    , _cancelButton(new QPushButton(QStringLiteral("Cancel"), this)) {
    // Bounds given the wrong way round collapse onto the minimum.
    if (_maxDate < _minDate) {
        _maxDate = _minDate;
    }
    const auto bounded = [this](QDate day) {
        // An invalid initial day becomes the maximum, so with both invalid the range is that
        // single day.
        return day.isValid() ? std::clamp(day, _minDate, _maxDate) : _maxDate;
    };
    _start = bounded(initialStart);
    _end = bounded(initialEnd);
    // Initial days given in reverse order are swapped rather than rejected.
    if (_end < _start) {
        std::swap(_start, _end);
    }

    setObjectName(QStringLiteral("dateRangePicker"));
    setWindowTitle(QStringLiteral("Select Date Range"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 18);
    layout->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("Select Date Range"), this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(18);
    titleFont.setWeight(QFont::Bold);
    title->setFont(titleFont);
    layout->addWidget(title);
    _summary->setObjectName(QStringLiteral("dateRangeSummary"));
    QFont summaryFont = _summary->font();
    summaryFont.setPixelSize(15);
    summaryFont.setWeight(QFont::DemiBold);
    _summary->setFont(summaryFont);
    _summary->setForegroundRole(QPalette::Highlight);
    layout->addWidget(_summary);

    auto* calendars = new QHBoxLayout;
    calendars->setSpacing(20);
    calendars->addWidget(labelledColumn(QStringLiteral("Start"), _startCalendar, this));
    calendars->addWidget(labelledColumn(QStringLiteral("End"), _endCalendar, this));
    layout->addLayout(calendars, 1);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    _cancelButton->setObjectName(QStringLiteral("dateRangeCancelButton"));
    _cancelButton->setProperty("variant", QStringLiteral("text"));
    // Not auto-default, so neither button becomes the dialog's default button when it takes focus.
    _cancelButton->setAutoDefault(false);
    _saveButton->setObjectName(QStringLiteral("dateRangeSaveButton"));
    _saveButton->setAutoDefault(false);
    _saveButton->setMinimumWidth(84);
    actions->addWidget(_cancelButton);
    actions->addWidget(_saveButton);
    layout->addLayout(actions);

    _startCalendar->setDateRange(_minDate, _maxDate);
    // The end calendar's range starts at the start day, so no end before it can be picked.
    _endCalendar->setDateRange(_start, _maxDate);
    _startCalendar->setSelectedDate(_start);
    _endCalendar->setSelectedDate(_end);
    // setSelectedDate in _refresh emits selectionChanged too, but the handler returns early on the
    // day already held, so the two do not loop.
    connect(_startCalendar, &QCalendarWidget::selectionChanged, this,
            [this] { _setStart(_startCalendar->selectedDate()); });
    connect(_endCalendar, &QCalendarWidget::selectionChanged, this,
            [this] { _setEnd(_endCalendar->selectedDate()); });
    connect(_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(_saveButton, &QPushButton::clicked, this, &QDialog::accept);
    if (colours) {
        // Under a style sheet no part takes its palette from its parent: each is given it, before
        // the sheet polishes it, as a part keeps the palette it was first polished with.
        setPalette(colours->palette);
        // findChildren is recursive, so the calendars' inner views and buttons get the palette as
        // well.
        for (QWidget* part : findChildren<QWidget*>()) {
            part->setPalette(colours->palette);
        }
        setStyleSheet(colours->styleSheet);
    }
    // Fills the summary and paints the initial range.
    _refresh();
}

void DateRangePickerDialog::_setStart(QDate day) {
    if (!day.isValid() || day == _start) {
        return;
    }
    _start = day;
    if (_end < _start) {
        _end = _start; // the end follows a start picked after it
    }
    _refresh();
}

void DateRangePickerDialog::_setEnd(QDate day) {
    if (!day.isValid() || day == _end) {
        return;
    }
    // The max guards beside the end calendar's minimum: an end before the start becomes the start.
    _end = std::max(day, _start);
    _refresh();
}

void DateRangePickerDialog::_refresh() {
    // Raising this minimum can move the end calendar's selection up to _start and re-enter
    // _setEnd. _end already equals or follows _start then, so that call stops early.
    _endCalendar->setMinimumDate(_start);
    // Set only when different, so no needless selectionChanged is emitted.
    if (_startCalendar->selectedDate() != _start) {
        _startCalendar->setSelectedDate(_start);
    }
    if (_endCalendar->selectedDate() != _end) {
        _endCalendar->setSelectedDate(_end);
    }
    // The two days are joined by an en dash.
    _summary->setText(dayText(_start) + QStringLiteral(" \u2013 ") + dayText(_end));
    _paintRange();
}

void DateRangePickerDialog::_paintRange() {
    QTextCharFormat header;
    // Header and weekday names take the dialog's placeholder colour; changeEvent reapplies it on a
    // palette change.
    header.setForeground(palette().color(QPalette::PlaceholderText));
    for (QCalendarWidget* calendar : {_startCalendar, _endCalendar}) {
        calendar->setHeaderTextFormat(header);
        // Weekend names in the same colour as the other days.
        for (int day = Qt::Monday; day <= Qt::Sunday; ++day) {
            calendar->setWeekdayTextFormat(static_cast<Qt::DayOfWeek>(day), header);
        }
        // The cast holds because makeCalendar builds both calendars as RangeCalendar.
        static_cast<RangeCalendar*>(calendar)->setRange(_start, _end);
    }
}

void DateRangePickerDialog::done(int result) {
    QDialog::done(result);
    // A window of its own: gone, it would leave the keyboard on no window until a click.
    if (QWidget* parent = parentWidget()) {
        // Activates the parent's top-level window after the dialog closes.
        parent->window()->activateWindow();
    }
}

void DateRangePickerDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        // A palette change repaints the headers and the range in the new colours.
        _paintRange();
    }
}
