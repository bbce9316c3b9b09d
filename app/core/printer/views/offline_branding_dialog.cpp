/*
 * Edits a copy of the offline branding form and writes it back through saveOfflineBranding. Every
 * control writes into `_form`, and each change then calls `_refresh`, which copies the form's
 * preview path, button text, remove visibility and saving flag back into the widgets, so the form
 * is the only state the widgets show. Choosing a logo and saving are coroutines. Each holds a
 * QPointer to the dialog, because the dialog can be closed and deleted while they wait, and
 * touches members only after checking it. A save closes the dialog only when its outcome is saved.
 */
#include "core/printer/views/offline_branding_dialog.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/printer/views/receipt_logo_preview.h"
#include "platform/files/file_picker.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/snack_bar.h"

OfflineBrandingDialog::OfflineBrandingDialog(ProviderContainer& container, OfflineBrandingForm form,
                                             std::shared_ptr<DownloadCache> downloads,
                                             QWidget* page)
    : FormDialog(QStringLiteral("offlineBrandingDialog"), QString(),
                 QStringLiteral("Offline Receipt Branding"), QStringLiteral("Save"))
    , _container(container)
    , _form(std::move(form))
    , _page(page)
    , _preview(new ReceiptLogoPreview(std::move(downloads), this))
    , _chooseButton(new QPushButton(this))
    , _removeButton(new QPushButton(this)) {
    setWindowTitle(QStringLiteral("Offline Receipt Branding"));
    cancelButton()->setObjectName(QStringLiteral("brandingCancelButton"));
    saveButton()->setObjectName(QStringLiteral("brandingSaveButton"));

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
    logoButtons->addStretch(1);
    logoRow->addLayout(logoButtons);
    logoRow->addStretch(1);
    fieldsLayout()->addLayout(logoRow);
    _nameField = addField(fieldsLayout(), QStringLiteral("Restaurant Name"),
                          QStringLiteral("brandingNameField"));
    // The text is set before the textChanged connection below, so loading the initial name does
    // not run the handler or an extra refresh.
    _nameField->setText(_form.name);

    connect(_nameField, &QLineEdit::textChanged, this, [this](const QString& text) {
        _form.name = text;
        _refresh();
    });
    connect(_chooseButton, &QPushButton::clicked, this, [this] { _chooseLogo(); });
    // Removing the logo changes only the form; nothing is written until Save.
    connect(_removeButton, &QPushButton::clicked, this, [this] {
        _form.remove();
        _refresh();
    });
    connect(this, &FormDialog::saveRequested, this, [this] { _save(); });
    // One refresh after all connections, so the preview, choose-button text and remove visibility
    // match the form the dialog was given.
    _refresh();
}

void OfflineBrandingDialog::open() {
    openOver(_page, dialogWidth);
}

void OfflineBrandingDialog::_refresh() {
    _preview->setLogo(_form.previewPath().value_or(QString()),
                      PrinterSettingsText::logoLetter(_form.name));
    _chooseButton->setText(_form.chooseButtonText());
    _removeButton->setVisible(_form.showsRemove());
    cancelButton()->setEnabled(!_form.saving);
    setSaving(_form.saving);
}

QCoro::Task<> OfflineBrandingDialog::_chooseLogo() {
    // The picker can be awaited for a long time; if the dialog is deleted meanwhile, `self` turns
    // null and the result is dropped.
    QPointer<OfflineBrandingDialog> self(this);
    std::shared_ptr<FilePicker> picker = _container.read(filePickerProvider);
    std::optional<QString> chosen;
    try {
        chosen = co_await picker->pickImage();
    } catch (const std::exception& e) {
        qDebug().noquote() << "Logo pick failed:" << e.what();
    }
    // The widgets are refreshed only when takePick reports that the form changed.
    if (self && self->_form.takePick(chosen)) {
        self->_refresh();
    }
}

QCoro::Task<> OfflineBrandingDialog::_save() {
    // A second Save while one is running is ignored too.
    if (_form.saving || _form.name.trimmed().isEmpty()) {
        co_return; // a blank name: nothing happens and the dialog stays open
    }
    QPointer<OfflineBrandingDialog> self(this);
    // The page is tracked separately, so a failure message can still be shown when the dialog is
    // gone but the page remains.
    QPointer<QWidget> anchor(_page);
    ProviderContainer& container = _container;
    // Setting saving before the await disables Cancel and shows the busy Save until the outcome
    // arrives.
    _form.saving = true;
    _refresh();
    const BrandingSaveOutcome outcome = co_await saveOfflineBranding(container, _form);
    if (outcome.status == BrandingSaveStatus::failed) {
        // The snack bar goes on the page when it still exists, else on the dialog; with both gone,
        // no message is shown.
        const QWidget* target = anchor ? anchor.data() : self.data();
        if (target) {
            showSnackBar(target, SnackBarRequest{outcome.message, SnackBarTone::error});
        }
    }
    if (!self) {
        co_return;
    }
    // Saving is cleared on every outcome, so after a failure the operator can correct the form and
    // save again.
    self->_form.saving = false;
    self->_refresh();
    // A failed or other unsaved outcome leaves the dialog open with the form as it was.
    if (outcome.status == BrandingSaveStatus::saved) {
        self->closeWith(true);
    }
}
