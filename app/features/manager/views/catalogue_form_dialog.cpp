#include "features/manager/views/catalogue_form_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/utils/screen_message.h"
#include "core/widgets/form_controls.h"
#include "core/widgets/screen_ui.h"

CatalogueFormDialog::CatalogueFormDialog(const QString& objectName, const QString& title,
                                         const QString& iconName, const QString& confirmText,
                                         QWidget* page)
    : QDialog(page)
    , _page(page)
    , _body(new QVBoxLayout)
    , _error(formErrorLabel(this))
    , _cancel(new QPushButton(QStringLiteral("Cancel"), this))
    , _confirm(new QPushButton(confirmText, this)) {
    setObjectName(objectName);
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setFixedWidth(420);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 20);
    layout->setSpacing(14);
    const QColor accent = ScreenColors::accent();
    auto* badge = new QLabel(this);
    badge->setObjectName(QStringLiteral("dialogBadge"));
    badge->setFixedSize(48, 48);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(AppIcons::pixmap(iconName, accent, 24, badge->devicePixelRatioF()));
    badge->setStyleSheet(QStringLiteral("QLabel#dialogBadge { background-color: %1; "
                                        "border-radius: 24px; }")
                             .arg(ScreenColors::withAlpha(accent, 0.12).name(QColor::HexArgb)));
    layout->addWidget(badge, 0, Qt::AlignHCenter);
    auto* heading = styledLabel(title, "titleLarge", this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    _body->setSpacing(12);
    layout->addLayout(_body);
    layout->addWidget(_error);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    _cancel->setObjectName(QStringLiteral("dialogCancelButton"));
    _cancel->setProperty("variant", QStringLiteral("outlined"));
    _confirm->setObjectName(QStringLiteral("dialogConfirmButton"));
    _confirm->setDefault(true);
    buttons->addWidget(_cancel, 1);
    buttons->addWidget(_confirm, 1);
    layout->addSpacing(4);
    layout->addLayout(buttons);

    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_confirm, &QPushButton::clicked, this, [this] { _confirmed(); });
}

void CatalogueFormDialog::reject() {
    if (!_saving) {
        QDialog::reject();
    }
}

void CatalogueFormDialog::_setSaving(bool saving) {
    _saving = saving;
    _cancel->setEnabled(!saving);
    _confirm->setEnabled(!saving);
}

QCoro::Task<> CatalogueFormDialog::_confirmed() {
    if (_saving) {
        co_return;
    }
    QPointer<CatalogueFormDialog> self(this);
    QPointer<QWidget> page = _page;
    _setSaving(true);
    showFormError(_error, QString());
    const FormSaveOutcome outcome = co_await submit();
    if (outcome.saved && page) {
        showScreenMessage(page, ScreenMessage{outcome.message, MessageTone::success});
    }
    if (!self) {
        co_return;
    }
    self->_setSaving(false);
    if (outcome.saved) {
        self->accept();
    } else {
        showFormError(self->_error, outcome.message);
    }
}
