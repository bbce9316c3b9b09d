#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>

#include "core/widgets/form_dialog.h"
#include "features/admin/controllers/pricing_zones_controller.h"

class ChoiceChip;
class ProviderContainer;
class QLabel;
class QLineEdit;

// "New Pricing Zone" / "Edit Pricing Zone": name, description, markup type and adjustment.
// Stays open while its save runs and on a failure, which it reports on `page`.
class ZoneDialog final : public FormDialog {
    Q_OBJECT
public:
    static constexpr int maxWidth = 520;

    ZoneDialog(ProviderContainer& container, ZoneForm form, QWidget* page);

    ZoneForm currentForm() const;
    // Opens over `page`'s window: 24 from its sides on a wide window, 16 on a narrow one.
    void openOverPage();

private:
    void _chooseType(const QString& type);
    QCoro::Task<> _save();

    ProviderContainer& _container;
    QPointer<QWidget> _page;
    ZoneForm _form;
    QLineEdit* _name;
    QLineEdit* _description;
    QWidget* _adjustmentBlock;
    QLabel* _adjustmentLabel;
    QLineEdit* _adjustment;
    QList<ChoiceChip*> _chips;
};

// The page's failure message: the plain snack bar at the bottom of `page`'s window.
void showZoneFailure(QWidget* page, const QString& message);
// The side margin of the page's dialogs for the window's width.
int zoneDialogSideInset(const QWidget* page);
