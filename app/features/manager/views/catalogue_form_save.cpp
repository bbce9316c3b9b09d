#include "features/manager/views/catalogue_form_save.h"

#include <QLabel>

#include "core/utils/detached_task.h"
#include "core/utils/screen_message.h"
#include "core/widgets/form_controls.h"
#include "core/widgets/screen_ui.h"

void CatalogueFormSaver::startSave(QWidget* form, QWidget* page, QLabel* error) {
    runDetached(_save(form, page, error), "Save");
}

QCoro::Task<> CatalogueFormSaver::_save(QPointer<QWidget> form, QPointer<QWidget> page,
                                        QLabel* error) {
    showSaving(true);
    showFormError(error, QString());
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
        showFormError(error, outcome.message);
    }
}
