#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include "features/manager/controllers/catalogue_rules.h"

class FormErrorLabel;

// A catalogue form that stays open while it saves, in a dialog or a sheet. One save: the form
// is marked busy and its red line cleared, then submit() runs. Saved, the page shows the
// success message and the form closes; not saved, the form stays open with what was typed and
// its red line says why. Nothing touches the form once it is gone.
class CatalogueFormSaver {
public:
    virtual ~CatalogueFormSaver() = default;

protected:
    // Starts one save and returns at once. `form` is the widget that is this form, `error` its
    // red line and `page` the page that shows the success message.
    void startSave(QWidget* form, QWidget* page, FormErrorLabel* error);

    virtual void showSaving(bool saving) = 0;
    // The save; runs on the UI thread, the form alive when it starts.
    virtual QCoro::Task<FormSaveOutcome> submit() = 0;
    virtual void closeSaved() = 0;

private:
    QCoro::Task<> _save(QPointer<QWidget> form, QPointer<QWidget> page, FormErrorLabel* error);
};
