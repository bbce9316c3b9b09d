#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include "features/manager/controllers/catalogue_rules.h"
#include "features/manager/views/catalogue_form_save.h"

class FormErrorLabel;
class QLayout;
class QPushButton;

// A catalogue form in a bottom sheet whose save may be refused. The subclass builds its fields,
// then adds the footer (a red line for what prevents the save, "Cancel" and the save button).
// Saving runs submit() while the sheet stays open: saved, it closes and the page shows the
// success message; not saved, it stays open with what was typed and says why. The sheet keeps
// its height as the red line comes and goes: a message longer than the line's one reserved line
// takes its room from the scrolling fields above it, so no field or button moves.
class CatalogueFormSheet : public QWidget, public CatalogueFormSaver {
    Q_OBJECT
public:
    // `page`: the page that opens it and shows the success message.
    explicit CatalogueFormSheet(QWidget* page);

    int heightForWidth(int width) const override;

protected:
    // The footer, once: its buttons are named `<buttonPrefix>CancelButton` and
    // `<buttonPrefix><saveName>Button`.
    QLayout* buildFooter(const QString& buttonPrefix, const QString& saveName,
                         const QString& saveText);
    // Says on the red line what stands in the way before any save (cleared by the next save).
    void showProblem(const QString& message);
    // Enter saves wherever the form dialogs' Enter does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void _save();
    void showSaving(bool saving) override;
    void closeSaved() override;

    QPointer<QWidget> _page;
    QLayout* _footer = nullptr;
    FormErrorLabel* _error = nullptr;
    QPushButton* _cancel = nullptr;
    QPushButton* _confirm = nullptr;
    bool _saving = false;
};
