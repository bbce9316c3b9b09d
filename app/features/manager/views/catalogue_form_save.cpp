#include "features/manager/views/catalogue_form_save.h"

#include "core/utils/detached_task.h"
#include "core/utils/screen_message.h"
#include "core/widgets/form_controls.h"
#include "core/widgets/screen_ui.h"

void CatalogueFormSaver::startSave(QWidget* form, QWidget* page, FormErrorLabel* error) {
    runDetached(_save(form, page, error), "Save");
}

QCoro::Task<> CatalogueFormSaver::_save(QPointer<QWidget> form, QPointer<QWidget> page,
                                        FormErrorLabel* error) {
    showSaving(true);
    error->showMessage(QString());
    const FormSaveOutcome outcome = co_await submit();
    if (outcome.saved && page) {
        showScreenMessage(page, ScreenMessage{outcome.message, MessageTone::success});
    }
    if (!form) {
        co_return; // `this` is gone with it
    }
    showSaving(false);
    if (outcome.saved) {
        closeSaved();
    } else {
        error->showMessage(outcome.message);
    }
}
