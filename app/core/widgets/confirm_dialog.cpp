/*
 * Builds a modal yes/no dialog on the heap and reports the choice through a callback rather than a
 * return value. open() returns at once, WA_DeleteOnClose frees the dialog after it closes, and the
 * finished signal carries the result to answer.
 */
#include "core/widgets/confirm_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/widgets/screen_ui.h"
#include "core/widgets/widget_style.h"

void askConfirmation(QWidget* parent, const QString& title, const QString& text, bool destructive,
                     std::function<void(bool)> answer) {
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("confirmDialog"));
    dialog->setWindowTitle(title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMinimumWidth(360);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(12);
    auto* heading = styledLabel(title, "titleLarge", dialog);
    heading->setObjectName(QStringLiteral("confirmTitle"));
    layout->addWidget(heading);
    auto* body = styledLabel(text, "bodyMedium", dialog);
    body->setObjectName(QStringLiteral("confirmText"));
    body->setWordWrap(true);
    layout->addWidget(body);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto* no = new QPushButton(QStringLiteral("No"), dialog);
    no->setObjectName(QStringLiteral("confirmNoButton"));
    no->setProperty("variant", QStringLiteral("text"));
    // Neither button is an auto-default, so Enter clicks neither of them.
    no->setAutoDefault(false);
    auto* yes = new QPushButton(QStringLiteral("Yes"), dialog);
    yes->setObjectName(QStringLiteral("confirmYesButton"));
    yes->setAutoDefault(false);
    if (destructive) {
        setTone(yes, Tone::red);
    }
    buttons->addWidget(no);
    buttons->addWidget(yes);
    layout->addLayout(buttons);
    QObject::connect(no, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(yes, &QPushButton::clicked, dialog, &QDialog::accept);
    // The dialog is the lambda's context, so the lambda goes with it. finished also fires for
    // Escape or the window's close button, both of which reject and so give false.
    QObject::connect(dialog, &QDialog::finished, dialog, [answer = std::move(answer)](int result) {
        // An empty std::function is allowed and is simply skipped.
        if (answer) {
            answer(result == QDialog::Accepted);
        }
    });
    dialog->open();
}
