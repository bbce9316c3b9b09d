#include "core/widgets/confirm_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/widgets/form_controls.h"
#include "core/widgets/screen_ui.h"

QDialog* askToConfirm(QWidget* parent, const ConfirmRequest& request,
                      std::function<void()> onConfirm) {
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(request.objectName);
    dialog->setWindowTitle(request.title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->setFixedWidth(380);

    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(12);
    const QColor red = ScreenColors::red();
    auto* badge = new QLabel(dialog);
    badge->setObjectName(QStringLiteral("confirmBadge"));
    badge->setFixedSize(56, 56);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(AppIcons::pixmap(request.iconName, red, 28, badge->devicePixelRatioF()));
    badge->setStyleSheet(QStringLiteral("QLabel#confirmBadge { background-color: %1; "
                                        "border-radius: 28px; }")
                             .arg(ScreenColors::withAlpha(red, 0.12).name(QColor::HexArgb)));
    layout->addWidget(badge, 0, Qt::AlignHCenter);

    auto* title = styledLabel(request.title, "titleLarge", dialog);
    title->setObjectName(QStringLiteral("confirmTitle"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* text = new QLabel(request.text, dialog);
    text->setObjectName(QStringLiteral("confirmText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    setLabelStyle(text, ScreenColors::neutral(), 14);
    layout->addWidget(text);
    layout->addSpacing(8);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("confirmCancelButton"));
    cancel->setProperty("variant", QStringLiteral("outlined"));
    auto* accept = dangerButton(request.confirmText, QStringLiteral("confirmAcceptButton"), dialog);
    buttons->addWidget(cancel, 1);
    buttons->addWidget(accept, 1);
    layout->addLayout(buttons);

    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(accept, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [confirm = std::move(onConfirm)](int result) {
                         if (result == QDialog::Accepted && confirm) {
                             confirm();
                         }
                     });
    dialog->open();
    return dialog;
}
