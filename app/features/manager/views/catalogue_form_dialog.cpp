/*
 * Wires the dialog's saveRequested signal to _save, and on the first open adds the error label
 * before showing the dialog over its page at width 440.
 */
#include "features/manager/views/catalogue_form_dialog.h"

#include <QVBoxLayout>

#include "core/utils/responsive.h"
#include "core/widgets/form_controls.h"
#include "core/widgets/screen_ui.h"

namespace {
constexpr int kDialogWidth = 440;
} // namespace

CatalogueFormDialog::CatalogueFormDialog(const QString& objectName, const QString& title,
                                         const QString& iconName, const QString& saveText,
                                         QWidget* page)
    : FormDialog(objectName, iconName, title, saveText), _page(page) {
    connect(this, &FormDialog::saveRequested, this, [this] { _save(); });
}

void CatalogueFormDialog::open() {
    // Built on the first open only; later opens reuse the same label.
    if (!_error) {
        // Above the buttons, outside the scrolling fields, so that it is always seen.
        _error = new FormErrorLabel(this);
        if (auto* column = qobject_cast<QVBoxLayout*>(layout())) {
            // count() - 1 places it just before the column's last item; without a vertical column
            // it goes at the end of the fields.
            column->insertWidget(column->count() - 1, _error);
        } else {
            fieldsLayout()->addWidget(_error);
        }
    }
    // Uses 16 on a mobile-width window, else 24.
    openOver(_page, kDialogWidth, Responsive::isMobile(windowWidthOf(_page)) ? 16 : 24);
}

void CatalogueFormDialog::_save() {
    // A press during a running save is dropped, so the submit never runs twice at once.
    if (isSaving()) {
        return;
    }
    startSave(this, _page, _error);
}
