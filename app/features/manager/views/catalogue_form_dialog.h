#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>

#include "core/widgets/form_dialog.h"
#include "features/manager/controllers/catalogue_rules.h"
#include "features/manager/views/catalogue_form_save.h"

class FormErrorLabel;

// A form dialog of a catalogue page whose save may be refused: the fields a subclass adds to
// fieldsLayout(), then a red line for what prevents the save. Saving runs submit() while the
// dialog stays open: saved, it closes and the page shows the success message; not saved, it
// stays open with what was typed and says why.
class CatalogueFormDialog : public FormDialog, public CatalogueFormSaver {
    Q_OBJECT
public:
    // `page`: the page that opens it and shows the success message.
    CatalogueFormDialog(const QString& objectName, const QString& title, const QString& iconName,
                        const QString& saveText, QWidget* page);

    // Opens it over the page's window.
    void open();

private:
    void _save();
    void showSaving(bool saving) override { setSaving(saving); }
    void closeSaved() override { closeWith(true); }

    QPointer<QWidget> _page;
    FormErrorLabel* _error = nullptr;
};
