#pragma once

#include <optional>

#include <QDate>
#include <QDialog>
#include <QPalette>
#include <QString>

class QCalendarWidget;
class QLabel;
class QPushButton;

// A modal dialog that picks a range of whole days: a "Start" calendar and an "End" calendar
// side by side, both limited to [minDate, maxDate], the days of the range tinted in both.
// The end can never lie before the start: the end calendar starts at the chosen start, and a
// start picked after the end moves the end along to it. exec() answers Accepted on "Save" and
// Rejected on "Cancel" or Escape; start() and end() then give the range. Closed, it gives the
// keyboard back to the window it was opened over. Colours follow the application palette, so
// the dialog matches the light and the dark theme, unless the dialog is given colours of its
// own. UI thread only.
class DateRangePickerDialog final : public QDialog {
    Q_OBJECT
public:
    // A palette and a style sheet to draw the dialog with in place of the application's.
    struct Colours {
        QPalette palette;
        QString styleSheet;
    };

    // An initial day outside the bounds is moved inside them; an invalid one becomes maxDate;
    // an initial start after the initial end is swapped with it.
    DateRangePickerDialog(QDate minDate, QDate maxDate, QDate initialStart, QDate initialEnd,
                          QWidget* parent = nullptr,
                          const std::optional<Colours>& colours = std::nullopt);

    QDate start() const { return _start; }
    QDate end() const { return _end; }

    void done(int result) override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void _setStart(QDate day);
    void _setEnd(QDate day);
    void _refresh();
    void _paintRange();

    QDate _minDate;
    QDate _maxDate;
    QDate _start;
    QDate _end;
    QCalendarWidget* _startCalendar;
    QCalendarWidget* _endCalendar;
    QLabel* _summary;
    QPushButton* _saveButton;
    QPushButton* _cancelButton;
};
