/*
 * Builds the management form dialog and the deletion prompts, both opened centred over a window
 * through BottomSheet. FormDialog lays out a header with an optional circular icon and an eliding
 * title, a scroll of fields that grows with them, and "Cancel" and save buttons. saveRequested
 * comes from the save button or from Enter, unless a save is running; finished comes once, from
 * the sheet's closed signal or straight from closeWith when no sheet is found to close.
 * openDeletion builds both deletion looks, plain or with a red badge, and emits confirmed after
 * asking the sheet to close.
 */
#include "core/widgets/form_dialog.h"
#include "core/widgets/busy_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/form_controls.h"
#include "core/widgets/screen_ui.h"
#include "core/widgets/widget_style.h"
#include "platform/widgets/bottom_sheet.h"

namespace {
// `iconName` in `color` on a disc of the colour at 12 %, `size` across.
QWidget* circularIcon(const QString& iconName, QWidget* parent, const QString& objectName,
                      const QColor& color = ScreenColors::accent(), int size = 44) {
    // A QFrame, so the style sheet below, scoped by its object name, paints the disc.
    auto* circle = new QFrame(parent);
    circle->setObjectName(objectName);
    circle->setFixedSize(size, size);
    // A radius of half the side turns the square into a circle; the colour is the given one at 12
    // % alpha, written as #AARRGGBB.
    circle->setStyleSheet(
        QStringLiteral("QFrame#%1 { background-color: %2; border-radius: %3px; }")
            .arg(objectName, ScreenColors::withAlpha(color, 0.12).name(QColor::HexArgb))
            .arg(size / 2));
    auto* layout = new QHBoxLayout(circle);
    layout->setContentsMargins(0, 0, 0, 0);
    // The icon is half the disc's size, centred in it.
    layout->addWidget(iconLabel(iconName, color, size / 2, circle), 0, Qt::AlignCenter);
    return circle;
}

// The scroll around the fields: as tall as the fields want. QScrollArea keeps the first size
// hint of its widget, so a field shown later would never grow the dialog.
class FieldsScroll final : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override {
        // The frame on both sides is added to the widget's own hint, asked anew each time, so
        // fields shown later raise it.
        const int frame = 2 * frameWidth();
        return widget() ? widget()->sizeHint() + QSize(frame, frame) : QScrollArea::sizeHint();
    }
};

// Used by FormDialog and the deletion prompts alike, so both open centred with the same width cap
// and side inset.
void openCentred(QWidget* anchor, QWidget* content, int maxWidth, int sideInset) {
    BottomSheetOptions options;
    options.centered = true;
    options.maxWidth = maxWidth;
    options.sideInset = sideInset;
    BottomSheet::open(anchor, content, options);
}

void styleDeleteButton(QPushButton* button, bool filled) {
    setTextStyle(button, TextStyle::bold14);
    // Filled: the whole button in red (the badge look); otherwise a text button with red letters.
    if (filled) {
        setTone(button, Tone::red);
        return;
    }
    button->setProperty("variant", QStringLiteral("text"));
    setTextTone(button, Tone::red);
}

// The prompt's line: `text` with `name` in place of its "%1", on up to three lines; a name too
// long for them is cut there with "…", so that the words after it ("\"?") still show.
QLabel* promptText(const QString& text, const QString& name, QWidget* parent) {
    auto* label = new ElidedLabel(QString(), parent);
    label->setProperty("textStyle", QStringLiteral("bodyLarge"));
    label->setMaximumLines(3);
    // Only the first "%1" is replaced; the text around it goes before and after the name.
    const qsizetype at = text.indexOf(QStringLiteral("%1"));
    // Without a "%1", the whole text is shown and `name` is not used.
    if (at < 0) {
        label->setFullText(text);
    } else {
        // Example: "Delete \"%1\"?" with the name "Patio" gives "Delete \"", "Patio" and "\"?"; at
        // + 2 skips the two characters of "%1".
        label->setFullText(text.left(at), name, text.mid(at + 2));
    }
    return label;
}

DeletionPrompt* openDeletion(QWidget* anchor, const QString& objectName, const QString& title,
                             const QString& text, const QString& name, int maxWidth, int sideInset,
                             bool badge) {
    auto* content = new DeletionPrompt;
    content->setObjectName(objectName);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);
    if (badge) {
        layout->addWidget(circularIcon(QStringLiteral("delete"), content,
                                       QStringLiteral("confirmDeleteBadge"), ScreenColors::red(),
                                       56),
                          0, Qt::AlignHCenter);
    }
    auto* titleLabel = styledLabel(title, "titleLarge", content);
    titleLabel->setObjectName(QStringLiteral("confirmTitle"));
    QLabel* textLabel = nullptr;
    if (badge) {
        // The badge look shows `text` as given, plain and wrapped; only the other look puts `name`
        // in.
        textLabel = styledLabel(text, "bodyLarge", content);
        textLabel->setTextFormat(Qt::PlainText);
        textLabel->setWordWrap(true);
    } else {
        textLabel = promptText(text, name, content); // a name the operator typed, as plain text
    }
    textLabel->setObjectName(QStringLiteral("confirmText"));
    if (badge) {
        titleLabel->setAlignment(Qt::AlignHCenter);
        textLabel->setAlignment(Qt::AlignHCenter);
    }
    layout->addWidget(titleLabel);
    layout->addWidget(textLabel);
    auto* actions = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), content);
    cancel->setObjectName(QStringLiteral("confirmCancelButton"));
    // Outlined beside the filled "Delete" in the badge look, a text button otherwise.
    cancel->setProperty("variant", badge ? QStringLiteral("outlined") : QStringLiteral("text"));
    auto* confirm = new QPushButton(QStringLiteral("Delete"), content);
    confirm->setObjectName(QStringLiteral("confirmDeleteButton"));
    styleDeleteButton(confirm, badge);
    if (badge) {
        // Side by side, of equal width.
        actions->setSpacing(12);
        actions->addWidget(cancel, 1);
        actions->addWidget(confirm, 1);
    } else {
        // Plain look: both buttons pushed to the right at their own widths.
        actions->addStretch(1);
        actions->addWidget(cancel);
        actions->addWidget(confirm);
    }
    layout->addLayout(actions);
    // "Cancel" only closes; confirmed() is not emitted.
    QObject::connect(cancel, &QPushButton::clicked, content,
                     [content] { BottomSheet::closeSheetOf(content); });
    QObject::connect(confirm, &QPushButton::clicked, content, [content] {
        // The dialog goes first; the deletion runs on after it.
        BottomSheet::closeSheetOf(content);
        Q_EMIT content->confirmed();
    });
    // Returned already open; a caller can still connect to confirmed() afterwards, as no click
    // arrives before control goes back to the event loop.
    openCentred(anchor, content, maxWidth, sideInset);
    return content;
}
} // namespace

FormDialog::FormDialog(const QString& objectName, const QString& iconName, const QString& title,
                       const QString& saveText, QWidget* parent)
    : QFrame(parent)
    , _fields(new QVBoxLayout)
    , _cancelButton(new QPushButton(QStringLiteral("Cancel"), this))
    , _saveButton(new BusyButton(saveText, this, 16, Qt::white)) {
    setObjectName(objectName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(16);

    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    // An empty icon name leaves out the disc, so the title starts at the left.
    if (!iconName.isEmpty()) {
        header->addWidget(circularIcon(iconName, this, QStringLiteral("formDialogIcon")));
    }
    // A long name in the title ("Restock ...") is cut with "…", never clipped.
    auto* titleLabel = _title = new ElidedLabel(title, this);
    titleLabel->setProperty("textStyle", QStringLiteral("titleLarge"));
    titleLabel->setObjectName(QStringLiteral("formDialogTitle"));
    header->addWidget(titleLabel, 1);
    layout->addLayout(header);

    auto* scroll = new FieldsScroll(this);
    stylePlainScroll(scroll);
    auto* fields = new QWidget(scroll);
    // _fields was made without a parent; setLayout gives it to the fields widget.
    fields->setLayout(_fields);
    _fields->setContentsMargins(0, 0, 0, 0);
    _fields->setSpacing(14);
    scroll->setWidget(fields);
    fields->setAutoFillBackground(false); // after setWidget, which turns it on
    // A field shown later (the zone's Adjustment) grows the dialog rather than its scroll.
    fields->installEventFilter(this);
    // A QPointer: eventFilter checks it, and it reads as null once the scroll is destroyed.
    _scroll = scroll;
    // Stretch 1: the scroll takes the spare height, the header and buttons keep theirs.
    layout->addWidget(scroll, 1);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    _cancelButton->setObjectName(QStringLiteral("formCancelButton"));
    _cancelButton->setProperty("variant", QStringLiteral("text"));
    _saveButton->setObjectName(QStringLiteral("formSaveButton"));
    _saveButton->setMinimumWidth(96);
    actions->addWidget(_cancelButton);
    actions->addWidget(_saveButton);
    layout->addLayout(actions);
    _saveButton->spinner()->setObjectName(QStringLiteral("formSaveSpinner"));

    // "Cancel" closes with no.
    connect(_cancelButton, &QPushButton::clicked, this, [this] { closeWith(false); });
    connect(_saveButton, &QPushButton::clicked, this, [this] {
        // Presses while a save runs are dropped; setSaving also disables the button.
        if (!_saving) {
            Q_EMIT saveRequested();
        }
    });
}

bool FormDialog::eventFilter(QObject* watched, QEvent* event) {
    // When the fields' layout asks for a new size, the scroll's geometry is marked stale, so its
    // parent layout asks FieldsScroll::sizeHint again and the dialog grows.
    if (event->type() == QEvent::LayoutRequest && _scroll && watched == _scroll->widget()) {
        _scroll->updateGeometry();
    }
    return QFrame::eventFilter(watched, event);
}

void FormDialog::keyPressEvent(QKeyEvent* event) {
    // A saving Enter is taken here even when no save is asked for (saving or closed), so it never
    // reaches the parent.
    if (isSaveKey(event, focusWidget())) {
        if (!_saving && !_closed) {
            Q_EMIT saveRequested();
        }
        return;
    }
    // Other keys, Enter on a button among them, go on to QFrame.
    QFrame::keyPressEvent(event);
}

void FormDialog::openOver(QWidget* anchor, int maxWidth, int sideInset) {
    openCentred(anchor, this, maxWidth, sideInset);
    if (auto* first = findChild<QLineEdit*>()) {
        first->setFocus(Qt::OtherFocusReason); // the operator can type at once
    }
    // With no sheet found, nothing is connected and finished comes only from closeWith.
    if (BottomSheet* sheet = BottomSheet::of(this)) {
        // The veil, Escape and "Cancel" all end here.
        connect(sheet, &BottomSheet::closed, this, [this] {
            if (!_closed) {
                // `_closed` keeps finished to once, whether the sheet closes after closeWith or by
                // itself through the veil or Escape.
                _closed = true;
                // `_accepted` stays false unless closeWith(true) set it first, so the veil and
                // Escape report no.
                Q_EMIT finished(_accepted);
            }
        });
    }
}

QLineEdit* FormDialog::addField(QVBoxLayout* layout, const QString& label,
                                const QString& objectName, bool number) {
    // Made without a parent; fieldBlock moves it into its block.
    auto* field = new QLineEdit;
    field->setObjectName(objectName);
    if (number) {
        // Only a hint to the input method: no validator filters what is typed.
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    }
    layout->addWidget(fieldBlock(label, field, this));
    return field;
}

QWidget* FormDialog::fieldBlock(const QString& label, QWidget* field, QWidget* parent) {
    auto* block = new QWidget(parent);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* caption = new QLabel(label, block);
    caption->setObjectName(QStringLiteral("fieldLabel"));
    setTextStyle(caption, TextStyle::bold12, Tone::secondary);
    // The buddy lets the caption's mnemonic move focus to the field.
    caption->setBuddy(field);
    layout->addWidget(caption);
    field->setParent(block);
    layout->addWidget(field);
    return block;
}

void FormDialog::setSaving(bool saving) {
    _saving = saving;
    // The disabled state and the spinner follow the flag together.
    _saveButton->setEnabled(!saving);
    _saveButton->setBusy(saving);
}

void FormDialog::closeWith(bool accepted) {
    // A second close, or one after the sheet has closed, does nothing.
    if (_closed) {
        return;
    }
    // Stored before the sheet is asked to close, so its closed handler reads it.
    _accepted = accepted;
    // If a sheet closes, finished comes from its closed signal; if closeSheetOf returns false, the
    // dialog finishes and deletes itself here.
    if (!BottomSheet::closeSheetOf(this)) {
        _closed = true;
        Q_EMIT finished(accepted);
        deleteLater();
    }
}

DeletionPrompt* confirmDeletion(QWidget* anchor, const QString& objectName, const QString& title,
                                const QString& text, const QString& name, int maxWidth,
                                int sideInset) {
    // The plain look, with `name` put in at "%1".
    return openDeletion(anchor, objectName, title, text, name, maxWidth, sideInset, false);
}

DeletionPrompt* confirmDeletionWithBadge(QWidget* anchor, const QString& objectName,
                                         const QString& title, const QString& text, int maxWidth) {
    // The badge look, with no name and a side inset of 24.
    return openDeletion(anchor, objectName, title, text, {}, maxWidth, 24, true);
}
