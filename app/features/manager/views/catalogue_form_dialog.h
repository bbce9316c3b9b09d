#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>

#include "features/manager/controllers/catalogue_rules.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

// A modal dialog of a management page that creates or edits one thing: a header (a tinted
// badge, the title), the fields a subclass adds to body(), a red line for what prevents the
// save, and "Cancel" beside the confirm button. Confirming runs submit() while the dialog stays
// open with its buttons off: saved, the dialog closes and the page shows the success message;
// not saved, it stays open with what was typed and says why. Deletes itself once closed.
class CatalogueFormDialog : public QDialog {
    Q_OBJECT
public:
    // `page`: the page that opened it, which shows the success message.
    CatalogueFormDialog(const QString& objectName, const QString& title, const QString& iconName,
                        const QString& confirmText, QWidget* page);

    QLabel* errorLabel() const { return _error; }
    QPushButton* confirmButton() const { return _confirm; }
    bool isSaving() const { return _saving; }

public Q_SLOTS:
    // Not while a save runs: its outcome must reach the operator.
    void reject() override;

protected:
    QVBoxLayout* body() const { return _body; }
    // The save; runs on the UI thread, the dialog alive when it starts.
    virtual QCoro::Task<FormSaveOutcome> submit() = 0;

private:
    QCoro::Task<> _confirmed();
    void _setSaving(bool saving);

    QPointer<QWidget> _page;
    QVBoxLayout* _body;
    QLabel* _error;
    QPushButton* _cancel;
    QPushButton* _confirm;
    bool _saving = false;
};
