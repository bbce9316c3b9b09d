#pragma once

#include <QFrame>
#include <QPointer>

#include "core/widgets/busy_button.h"

class ElidedLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// The body of a management form: a circular icon (none for an empty name) and a title over the
// fields, then "Cancel" and the save button. It opens as a dialog in the middle of the window over
// a dimmed veil, as tall as its fields need while the window has room; a click on the veil,
// Escape or "Cancel" closes it with no; Enter in a text field, on a switch or on a closed
// drop-down asks for the save as the save button does. While a save runs the save button shows
// a small spinner and cannot be pressed.
// Deletes itself once closed. UI thread only.
class FormDialog : public QFrame {
    Q_OBJECT
public:
    FormDialog(const QString& objectName, const QString& iconName, const QString& title,
               const QString& saveText, QWidget* parent = nullptr);

    // Opens the dialog over `anchor`'s window, at most `maxWidth` wide and `sideInset` from the
    // window's sides.
    void openOver(QWidget* anchor, int maxWidth, int sideInset = 24);

    // Where the fields go, in order.
    QVBoxLayout* fieldsLayout() const { return _fields; }
    // A small bold label over an outlined text field; `number` marks a field for numbers (no
    // input is filtered).
    QLineEdit* addField(QVBoxLayout* layout, const QString& label, const QString& objectName,
                        bool number = false);
    static QWidget* fieldBlock(const QString& label, QWidget* field, QWidget* parent);

    // The title; a name in it is cut, the words before it kept, by setFullText(before, name, {}).
    ElidedLabel* titleLabel() const { return _title; }
    QPushButton* cancelButton() const { return _cancelButton; }
    QPushButton* saveButton() const { return _saveButton; }
    bool isSaving() const { return _saving; }
    void setSaving(bool saving);
    bool isClosed() const { return _closed; }
    // Closes the dialog with yes or no.
    void closeWith(bool accepted);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

Q_SIGNALS:
    void saveRequested();
    // Once, when the dialog closes.
    void finished(bool accepted);

private:
    ElidedLabel* _title = nullptr;
    QVBoxLayout* _fields;
    QPointer<QScrollArea> _scroll;
    QPushButton* _cancelButton;
    BusyButton* _saveButton;
    bool _saving = false;
    bool _closed = false;
    bool _accepted = false;
};

// "Delete ...?": a title, a line of text, "Cancel" and "Delete" in red letters. Emits
// confirmed() when the operator presses "Delete", after the dialog has begun to close; anything
// else closes it without a word. Deletes itself once closed.
class DeletionPrompt final : public QFrame {
    Q_OBJECT
public:
    using QFrame::QFrame;

Q_SIGNALS:
    void confirmed();
};

// `text` holds "%1" where `name` goes: a name too long for the dialog is cut there with "…",
// the words around it kept.
DeletionPrompt* confirmDeletion(QWidget* anchor, const QString& objectName, const QString& title,
                                const QString& text, const QString& name, int maxWidth,
                                int sideInset = 24);
// The same in the catalogue pages' look: the delete icon in red on a pale red disc, the title
// and the text centred, and "Cancel" beside a filled red "Delete" of the same width. The badge
// is named confirmDeleteBadge.
DeletionPrompt* confirmDeletionWithBadge(QWidget* anchor, const QString& objectName,
                                         const QString& title, const QString& text, int maxWidth);
