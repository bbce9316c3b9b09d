#pragma once

#include <memory>

#include <QCoro/QCoroTask>
#include <QPointer>

#include "core/printer/printer_settings_controller.h"
#include "core/widgets/form_dialog.h"

class DownloadCache;
class ProviderContainer;
class QLineEdit;
class QPushButton;
class QWidget;
class ReceiptLogoPreview;

// "Offline Receipt Branding": the restaurant name and the receipt logo kept on this machine.
// A form dialog over the window of `page`, where its snack bars go. Deletes itself once closed.
class OfflineBrandingDialog final : public FormDialog {
    Q_OBJECT
public:
    static constexpr int dialogWidth = 420;

    OfflineBrandingDialog(ProviderContainer& container, OfflineBrandingForm form,
                          std::shared_ptr<DownloadCache> downloads, QWidget* page);

    // Opens it over the page's window.
    void open();
    const OfflineBrandingForm& form() const { return _form; }

private:
    QCoro::Task<> _chooseLogo();
    QCoro::Task<> _save();
    void _refresh();

    ProviderContainer& _container;
    OfflineBrandingForm _form;
    QPointer<QWidget> _page;
    ReceiptLogoPreview* _preview;
    QLineEdit* _nameField;
    QPushButton* _chooseButton;
    QPushButton* _removeButton;
};
