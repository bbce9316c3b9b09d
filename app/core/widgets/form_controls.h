#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

class QKeyEvent;
class QLineEdit;
class QPushButton;
class ToggleSwitch;

// Small building blocks of the management forms and pages (captions over fields: FormDialog::
// fieldBlock).

// Whether `event` is the Enter that asks a form for its save, `focus` holding the keyboard: from
// a text field (which lets Enter through once it has taken it), a switch or a closed drop-down,
// as in any desktop dialog; never from a button, whose Enter is its own ("Cancel" never saves).
bool isSaveKey(const QKeyEvent* event, const QWidget* focus);

// A one-line text field with a hint.
QLineEdit* formLineEdit(const QString& objectName, const QString& hint, QWidget* parent);

// The red line under a form's fields that says why it cannot be saved: hidden while empty, yet
// keeping the room of one line, so that a message of one line moves nothing around it.
class FormErrorLabel final : public QLabel {
    Q_OBJECT
public:
    explicit FormErrorLabel(QWidget* parent);
    // Shows `message`, or hides the line when it is empty.
    void showMessage(const QString& message);
    // How much taller than its one line the message is at `width`.
    int heightBeyondOneLine(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

private:
    int _oneLine() const;
};

// A row with a bold title, a smaller grey subtitle under it and a switch at the end.
class SwitchTile final : public QWidget {
    Q_OBJECT
public:
    SwitchTile(const QString& title, const QString& subtitle, const QString& objectName,
               QWidget* parent = nullptr);
    ToggleSwitch* toggle() const { return _toggle; }

private:
    ToggleSwitch* _toggle;
};

// An extended floating button ("Add Table"): an icon and a label in the accent colour, kept at
// the lower right of `page` (24 from its edges) as the page is resized.
QPushButton* floatingActionButton(const QString& text, const QString& iconName,
                                  const QString& objectName, QWidget* page);
