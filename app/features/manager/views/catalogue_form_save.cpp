#include "features/manager/views/catalogue_form_save.h"

#include <QLabel>

#include "core/utils/screen_message.h"
#include "core/widgets/form_controls.h"
#include "core/widgets/screen_ui.h"

QCoro::Task<> runCatalogueFormSave(CatalogueFormSave save) {
    save.setSaving(true);
    showFormError(save.error, QString());
    const FormSaveOutcome outcome = co_await save.submit();
    if (outcome.saved && save.page) {
        showScreenMessage(save.page, ScreenMessage{outcome.message, MessageTone::success});
    }
    if (!save.form) {
        co_return;
    }
    save.setSaving(false);
    if (outcome.saved) {
        save.close();
    } else {
        showFormError(save.error, outcome.message);
    }
}
