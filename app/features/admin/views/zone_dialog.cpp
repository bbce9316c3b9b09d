/*
 * Dialog for creating or editing a pricing zone. The given ZoneForm chooses the edit or create
 * title, icon and button, and seeds the fields. Type chips write _form.type and show or hide the
 * adjustment field, while currentForm copies the typed text into a copy of _form. Saving checks
 * payload() first, then awaits saveZone with the dialog in its saving state. Success closes the
 * dialog; a failure leaves it open and shows a snack bar on the page.
 */
#include "features/admin/views/zone_dialog.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/utils/responsive.h"
#include "core/widgets/screen_ui.h"
#include "platform/widgets/chip.h"
#include "platform/widgets/snack_bar.h"

// Does nothing for a null page, which a QPointer yields once the page is gone.
void showZoneFailure(QWidget* page, const QString& message) {
    if (page) {
        showSnackBar(page, SnackBarRequest{message, SnackBarTone::plain, SnackBarBehavior::fixed});
    }
}

int zoneDialogSideInset(const QWidget* page) {
    // The inset follows the width of the page's window, not of the page itself.
    return Responsive::isMobile(windowWidthOf(page)) ? 16 : 24;
}

ZoneDialog::ZoneDialog(ProviderContainer& container, ZoneForm form, QWidget* page)
    : FormDialog(QStringLiteral("zoneDialog"),
                 form.isEdit() ? QStringLiteral("edit") : AppIcons::branchIconName(),
                 form.isEdit() ? QStringLiteral("Edit Pricing Zone")
                               : QStringLiteral("New Pricing Zone"),
                 form.isEdit() ? QStringLiteral("Update") : QStringLiteral("Create"))
    , _container(container)
    , _page(page)
    , _form(std::move(form)) {
    QVBoxLayout* fields = fieldsLayout();
    _name = addField(fields, QStringLiteral("Zone Name"), QStringLiteral("zoneNameField"));
    _description = addField(fields, QStringLiteral("Description (Optional)"),
                            QStringLiteral("zoneDescriptionField"));
    _name->setText(_form.name);
    _description->setText(_form.description);

    auto* chipRow = new QWidget;
    auto* chips = new QHBoxLayout(chipRow);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(8);
    auto* group = new QButtonGroup(chipRow);
    // The group keeps a single chip checked. _chooseType also sets each chip itself, so a type
    // chosen in code shows as checked too.
    group->setExclusive(true);
    for (const ZoneMarkupChoice& choice : zoneMarkupChoices()) {
        auto* chip = new ChoiceChip(choice.label, chipRow);
        chip->setObjectName(QStringLiteral("zoneTypeChip_") + choice.type);
        chip->setProperty("zoneType", choice.type);
        group->addButton(chip);
        chips->addWidget(chip);
        _chips << chip;
        // Copied per choice, so each lambda captures its own type.
        const QString type = choice.type;
        connect(chip, &ChoiceChip::clicked, this, [this, type] { _chooseType(type); });
    }
    chips->addStretch(1);
    fields->addWidget(fieldBlock(QStringLiteral("Markup Type"), chipRow, this));

    _adjustment = new QLineEdit;
    _adjustment->setObjectName(QStringLiteral("zoneAdjustmentField"));
    _adjustment->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    _adjustment->setText(_form.adjustment);
    _adjustmentBlock = fieldBlock(QString(), _adjustment, this);
    // Found by the object name that fieldBlock gives its label, so _chooseType can retitle the
    // block for each markup type.
    _adjustmentLabel = _adjustmentBlock->findChild<QLabel*>(QStringLiteral("fieldLabel"));
    fields->addWidget(_adjustmentBlock);
    // Runs after the adjustment block exists, because _chooseType shows or hides it and sets its
    // label.
    _chooseType(_form.type);
    connect(this, &FormDialog::saveRequested, this, [this] { _save(); });
}

void ZoneDialog::openOverPage() {
    openOver(_page, maxWidth, zoneDialogSideInset(_page));
}

void ZoneDialog::_chooseType(const QString& type) {
    _form.type = type;
    for (ChoiceChip* chip : _chips) {
        chip->setChecked(chip->property("zoneType").toString() == type);
    }
    // The typed number stays while the field is hidden, and comes back with it.
    _adjustmentBlock->setVisible(_form.showsAdjustment());
    _adjustmentLabel->setText(zoneAdjustmentLabel(type));
}

ZoneForm ZoneDialog::currentForm() const {
    // Starts from _form so the chosen type and any other form state carry over; only the three
    // text fields are read fresh.
    ZoneForm form = _form;
    form.name = _name->text();
    form.description = _description->text();
    form.adjustment = _adjustment->text();
    return form;
}

// Example: a blank name makes payload() return Ignored, and nothing happens. A refused form shows
// its message and leaves the dialog open. Otherwise the save is awaited in the saving state.
QCoro::Task<> ZoneDialog::_save() {
    const ZoneForm form = currentForm();
    const auto checked = form.payload();
    if (std::holds_alternative<ZoneForm::Ignored>(checked)) {
        co_return; // a blank name does nothing
    }
    if (const auto* refused = std::get_if<ZoneForm::Refused>(&checked)) {
        showZoneFailure(_page, refused->message);
        co_return;
    }
    // Guards taken before the await: the dialog or the page may be destroyed while the save runs,
    // and `this` must not be used after that.
    QPointer<ZoneDialog> self(this);
    QPointer<QWidget> page = _page;
    setSaving(true);
    const ZoneOutcome outcome = co_await saveZone(_container, form);
    // A dialog closed during the save gets no result. Only `done` closes it, and only `failed`
    // shows a message; any other status just ends the saving state.
    if (!self || self->isClosed()) {
        co_return;
    }
    self->setSaving(false);
    if (outcome.status == ZoneOutcome::Status::done) {
        self->closeWith(true);
    } else if (outcome.status == ZoneOutcome::Status::failed) {
        showZoneFailure(page, outcome.message);
    }
}
