#include "core/printer/views/offline_branding_dialog.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/printer/views/receipt_logo_preview.h"
#include "core/widgets/screen_ui.h"
#include "platform/files/file_picker.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/snack_bar.h"

OfflineBrandingDialog::OfflineBrandingDialog(ProviderContainer& container, OfflineBrandingForm form,
                                             std::shared_ptr<DownloadCache> downloads,
                                             QWidget* parent)
    : QDialog(parent)
    , _container(container)
    , _form(std::move(form))
    , _preview(new ReceiptLogoPreview(std::move(downloads), this))
    , _nameField(new QLineEdit(this))
    , _chooseButton(new QPushButton(this))
    , _removeButton(new QPushButton(this))
    , _cancelButton(new QPushButton(QStringLiteral("Cancel"), this))
    , _saveButton(new QPushButton(QStringLiteral("Save"), this))
    , _saveSpinner(progressIndicator(_saveButton, 16, Qt::white)) {
    setObjectName(QStringLiteral("offlineBrandingDialog"));
    setWindowTitle(QStringLiteral("Offline Receipt Branding"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(dialogWidth);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(14);
    auto* title = styledLabel(QStringLiteral("Offline Receipt Branding"), "titleLarge", this);
    title->setObjectName(QStringLiteral("brandingDialogTitle"));
    layout->addWidget(title);

    auto* logoRow = new QHBoxLayout;
    logoRow->setSpacing(14);
    _preview->setObjectName(QStringLiteral("brandingDialogLogo"));
    logoRow->addWidget(_preview, 0, Qt::AlignTop);
    auto* logoButtons = new QVBoxLayout;
    logoButtons->setSpacing(8);
    _chooseButton->setObjectName(QStringLiteral("brandingChooseLogoButton"));
    _removeButton->setObjectName(QStringLiteral("brandingRemoveLogoButton"));
    _removeButton->setText(QStringLiteral("Remove"));
    _removeButton->setProperty("variant", QStringLiteral("outlined"));
    logoButtons->addWidget(_chooseButton);
    logoButtons->addWidget(_removeButton);
    logoRow->addLayout(logoButtons);
    logoRow->addStretch(1);
    layout->addLayout(logoRow);

    auto* nameLabel = styledLabel(QStringLiteral("Restaurant Name"), "labelLarge", this);
    layout->addWidget(nameLabel);
    _nameField->setObjectName(QStringLiteral("brandingNameField"));
    _nameField->setText(_form.name);
    nameLabel->setBuddy(_nameField);
    layout->addWidget(_nameField);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    _cancelButton->setObjectName(QStringLiteral("brandingCancelButton"));
    _cancelButton->setProperty("variant", QStringLiteral("text"));
    _saveButton->setObjectName(QStringLiteral("brandingSaveButton"));
    _saveButton->setMinimumWidth(84);
    actions->addWidget(_cancelButton);
    actions->addWidget(_saveButton);
    layout->addSpacing(4);
    layout->addLayout(actions);
    _saveSpinner->setObjectName(QStringLiteral("brandingSaveSpinner"));
    auto* saveInside = new QHBoxLayout(_saveButton);
    saveInside->setContentsMargins(0, 0, 0, 0);
    saveInside->addWidget(_saveSpinner, 0, Qt::AlignCenter);
    _saveSpinner->hide();

    connect(_nameField, &QLineEdit::textChanged, this, [this](const QString& text) {
        _form.name = text;
        _refresh();
    });
    connect(_chooseButton, &QPushButton::clicked, this, [this] { _chooseLogo(); });
    connect(_removeButton, &QPushButton::clicked, this, [this] {
        _form.remove();
        _refresh();
    });
    connect(_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(_saveButton, &QPushButton::clicked, this, [this] { _save(); });
    _refresh();
}

void OfflineBrandingDialog::_refresh() {
    _preview->setLogo(_form.previewPath().value_or(QString()),
                      PrinterSettingsText::logoLetter(_form.name));
    _chooseButton->setText(_form.chooseButtonText());
    _removeButton->setVisible(_form.showsRemove());
    _cancelButton->setEnabled(!_form.saving);
    _saveButton->setEnabled(!_form.saving);
    _saveButton->setText(_form.saving ? QString() : QStringLiteral("Save"));
    _saveSpinner->setVisible(_form.saving);
}

QCoro::Task<> OfflineBrandingDialog::_chooseLogo() {
    QPointer<OfflineBrandingDialog> self(this);
    std::shared_ptr<FilePicker> picker = _container.read(filePickerProvider);
    std::optional<QString> chosen;
    try {
        chosen = co_await picker->pickImage();
    } catch (const std::exception& e) {
        qDebug().noquote() << "Logo pick failed:" << e.what();
    }
    if (self && self->_form.takePick(chosen)) {
        self->_refresh();
    }
}

QCoro::Task<> OfflineBrandingDialog::_save() {
    if (_form.saving || _form.name.trimmed().isEmpty()) {
        co_return; // a blank name: nothing happens and the dialog stays open
    }
    QPointer<OfflineBrandingDialog> self(this);
    QPointer<QWidget> anchor(parentWidget());
    ProviderContainer& container = _container;
    _form.saving = true;
    _refresh();
    const BrandingSaveOutcome outcome = co_await saveOfflineBranding(container, _form);
    if (outcome.status == BrandingSaveStatus::failed) {
        const QWidget* target = anchor ? anchor.data() : self.data();
        if (target) {
            showSnackBar(target, SnackBarRequest{outcome.message, SnackBarTone::error});
        }
    }
    if (!self) {
        co_return;
    }
    self->_form.saving = false;
    self->_refresh();
    if (outcome.status == BrandingSaveStatus::saved) {
        self->accept();
    }
}
