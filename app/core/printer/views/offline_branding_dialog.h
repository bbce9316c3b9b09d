#pragma once

#include <memory>

#include <QCoro/QCoroTask>
#include <QDialog>

#include "core/printer/printer_settings_controller.h"

class DownloadCache;
class ProviderContainer;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class ReceiptLogoPreview;

// "Offline Receipt Branding": the restaurant name and the receipt logo kept on this machine.
// Deletes itself once closed. Snack bars go to the window of `parent`.
class OfflineBrandingDialog final : public QDialog {
    Q_OBJECT
public:
    static constexpr int dialogWidth = 420;

    OfflineBrandingDialog(ProviderContainer& container, OfflineBrandingForm form,
                          std::shared_ptr<DownloadCache> downloads, QWidget* parent);

    const OfflineBrandingForm& form() const { return _form; }

private:
    QCoro::Task<> _chooseLogo();
    QCoro::Task<> _save();
    void _refresh();

    ProviderContainer& _container;
    OfflineBrandingForm _form;
    ReceiptLogoPreview* _preview;
    QLineEdit* _nameField;
    QPushButton* _chooseButton;
    QPushButton* _removeButton;
    QPushButton* _cancelButton;
    QPushButton* _saveButton;
    QWidget* _saveSpinner;
};
