#pragma once

#include <functional>

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include "features/manager/controllers/catalogue_rules.h"

class QLabel;

// One save of a catalogue form that stays open while it saves, in a dialog or a sheet: the
// form is marked busy and its red line cleared, then `submit` runs. Saved, the page shows the
// success message and the form closes; not saved, the form stays open with what was typed and
// its red line says why. Nothing touches the form once it is gone.
struct CatalogueFormSave {
    QPointer<QWidget> form;
    QPointer<QWidget> page;
    QLabel* error = nullptr; // a child of `form`
    std::function<void(bool)> setSaving;
    std::function<QCoro::Task<FormSaveOutcome>()> submit;
    std::function<void()> close;
};

QCoro::Task<> runCatalogueFormSave(CatalogueFormSave save);
