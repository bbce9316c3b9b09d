/*
 * Shows the tax rules as one of four stacked states (loading, error, empty placeholder, or a
 * scrolling column of cards), chosen by _refresh from the managed taxes provider each time that
 * provider changes. F5 only invalidates the provider, and the listener does the redraw. Each
 * card's edit button opens a TaxDialog seeded from that row, and its delete button asks for
 * confirmation before running deleteTax detached, showing the result only if the page still
 * exists. TaxDialog copies each field edit into its TaxForm as it happens, so submit passes that
 * form to saveTax without reading the widgets again.
 */
#include "features/manager/views/tax_management_view.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "core/utils/performance_utils.h"
#include "core/utils/screen_message.h"
#include "core/widgets/card_parts.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/entrance_animation.h"
#include "core/widgets/form_controls.h"
#include "core/widgets/form_dialog.h"
#include "core/widgets/screen_ui.h"
#include "core/widgets/widget_style.h"
#include "features/manager/providers/managed_taxes_provider.h"
#include "features/pos/providers/pricing_quote_provider.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/form_combo_box.h"
#include "platform/widgets/pill.h"
#include "platform/widgets/toggle_switch.h"

using namespace tax_management;

TaxManagementView::TaxManagementView(ProviderContainer& container, QWidget* parent)
    : QFrame(parent), _container(container) {
    setObjectName(QStringLiteral("taxManagementView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 0);
    // The states are added to the stack here, and _refresh later switches among them by widget
    // pointer, not by index.
    _states = new QStackedWidget(this);
    _loading = loadingState(_states);
    _states->addWidget(_loading);
    _error = errorState(QStringLiteral("taxesError"), _states);
    _states->addWidget(_error);

    auto* emptyTitle = new QLabel(QStringLiteral("No taxes configured"));
    setTextStyle(emptyTitle, TextStyle::bold18);
    auto* emptyHint = new QLabel(QStringLiteral("Add taxes to be applied to orders"));
    setTextStyle(emptyHint, TextStyle::regular14, Tone::secondary);
    _empty = emptyState(QStringLiteral("noTaxesPlaceholder"), QStringLiteral("receipt_long"),
                        {emptyTitle, emptyHint}, _states);
    _states->addWidget(_empty);

    _listScroll = plainScroll(_states);
    _listScroll->setObjectName(QStringLiteral("taxList"));
    auto* list = new QWidget(_listScroll);
    _list = new QVBoxLayout(list);
    _list->setContentsMargins(0, 0, 0, 100); // room for the floating button at the end
    _list->setSpacing(12);
    _listScroll->setWidget(list);
    list->setAutoFillBackground(false);
    _states->addWidget(_listScroll);
    layout->addWidget(_states, 1);

    _addButton = floatingActionButton(QStringLiteral("Add Tax"), QStringLiteral("add"),
                                      QStringLiteral("addTaxButton"), this);
    // With no argument the dialog gets std::nullopt, so it opens as a blank "Add Tax" form.
    connect(_addButton, &QPushButton::clicked, this, [this] { _showTaxDialog(); });

    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // With this context F5 fires only while focus is inside this page, so a key press on another
    // page does not reload the taxes.
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this,
            [this] { _container.invalidate(managedTaxesProvider); });

    // The listener redraws on every provider change, and the direct _refresh call shows whatever
    // state the provider already holds before any change arrives.
    _container.listen(managedTaxesProvider, this, [this](auto&&) { _refresh(); });
    _refresh();
}

void TaxManagementView::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    focusShownPage(this);
    // The placeholder's minimum height is read again on each show, so it follows the window's size
    // at that moment; for example, an 800 px tall window gives 400.
    _empty->widget()->setMinimumHeight(window()->height() / 2);
}

// An error is checked first and wins over any earlier value. With no value yet the page shows
// loading. A reload that still holds an older value keeps the current cards, so after F5 the list
// does not blank. The cards are rebuilt only from a settled value.
void TaxManagementView::_refresh() {
    const AsyncValue<QList<QJsonObject>> taxes = _container.read(managedTaxesProvider);
    if (taxes.isError()) {
        _error->setText(QStringLiteral("Error: ") + taxes.errorMessage());
        _states->setCurrentWidget(_error);
        return;
    }
    if (!taxes.hasValue()) {
        _states->setCurrentWidget(_loading);
        return;
    }
    if (taxes.isLoading()) {
        return; // the last list stays until the new one arrives
    }
    // The old cards and the trailing stretch must go first, or each refresh would append a second
    // copy below the first.
    clearLayout(_list);
    const QList<QJsonObject>& rows = taxes.value();
    QWidget* holder = _listScroll->widget();
    for (int i = 0; i < rows.size(); ++i) {
        QWidget* card = _buildTaxCard(rows.at(i), i, holder);
        _list->addWidget(card);
        card->show(); // at once, not on the layout's later pass
    }
    // The stretch after the cards keeps a short list packed at the top of the scroll area.
    _list->addStretch();
    // An empty list shows the placeholder, even though the rebuilt list layout now holds only the
    // stretch.
    _states->setCurrentWidget(rows.isEmpty() ? static_cast<QWidget*>(_empty) : _listScroll);
}

QWidget* TaxManagementView::_buildTaxCard(const QJsonObject& row, int index, QWidget* parent) {
    const TaxForm values = TaxForm::forExisting(row);
    // A row without an id falls back to 0, which then appears in the object names and is what the
    // delete button passes on.
    const qint64 id = values.id.value_or(0);
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("taxCard_%1").arg(id));
    setCardStyle(card, CardStyle::tileSmall);
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(18, 14, 12, 14);
    layout->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* name = new ElidedLabel(values.name, card);
    name->setObjectName(QStringLiteral("taxName"));
    setTextStyle(name, TextStyle::bold16);
    texts->addWidget(name);
    auto* subtitle = new ElidedLabel(taxCardSubtitle(row), card);
    subtitle->setObjectName(QStringLiteral("taxSubtitle"));
    setTextStyle(subtitle, TextStyle::regular13, Tone::secondary);
    texts->addWidget(subtitle);
    layout->addLayout(texts, 1);

    const bool active = taxIsActive(row);
    const QColor statusColor = active ? ScreenColors::green() : ScreenColors::red();
    auto* status = new Pill(active ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE"),
                            statusColor, Pill::Style::tinted, card);
    status->setObjectName(QStringLiteral("taxStatus"));
    status->setTintOpacity(0.12, 0.0);
    layout->addWidget(status, 0, Qt::AlignVCenter);
    auto* edit = iconButton(QStringLiteral("edit"), ScreenColors::accent(),
                            QStringLiteral("taxEdit_%1").arg(id), card);
    edit->setToolTip(QStringLiteral("Edit"));
    layout->addWidget(edit);
    auto* remove = iconButton(QStringLiteral("delete"), ScreenColors::red(),
                              QStringLiteral("taxDelete_%1").arg(id), card);
    remove->setToolTip(QStringLiteral("Delete"));
    layout->addWidget(remove);
    // The row is captured by value, so the dialog opens with the values the card was built from,
    // even if the list has changed since.
    connect(edit, &QToolButton::clicked, this, [this, row] { _showTaxDialog(row); });
    connect(remove, &QToolButton::clicked, this, [this, id] { _deleteTax(id); });
    // The card's position in the list is passed so the entrances are staggered in list order.
    playStaggeredEntrance(card, index);
    return card;
}

void TaxManagementView::_showTaxDialog(const std::optional<QJsonObject>& existing) {
    // An existing row opens the dialog in edit mode with its values; otherwise a new-tax form is
    // used. The dialog is parented to the page, so it goes away with the page.
    auto* dialog = new TaxDialog(
        _container, existing ? TaxForm::forExisting(*existing) : TaxForm::forNewTax(), this);
    dialog->open();
}

void TaxManagementView::_deleteTax(qint64 id) {
    // Nothing is deleted until the prompt emits confirmed. Then the coroutine runs detached under
    // a label, so the click handler returns at once.
    auto* prompt = confirmDeletionWithBadge(
        this, QStringLiteral("deleteTaxDialog"), QStringLiteral("Delete Tax?"),
        QStringLiteral("Are you sure you want to delete this tax rule?"), 400);
    connect(prompt, &DeletionPrompt::confirmed, this,
            [this, id] { runDetached(_performDelete(id), "Delete Tax"); });
}

QCoro::Task<> TaxManagementView::_performDelete(qint64 id) {
    // The page may be destroyed while deleteTax is awaited, so the message is shown only if the
    // guarded pointer is still set.
    QPointer<TaxManagementView> self(this);
    const ScreenMessage message = co_await deleteTax(_container, id);
    if (self) {
        showScreenMessage(self, message);
    }
}

// Both the title and the confirm button follow isEditing: "Edit Tax"/"Update" when editing, "Add
// Tax"/"Create" for a new tax.
TaxDialog::TaxDialog(ProviderContainer& container, TaxForm form, QWidget* page)
    : CatalogueFormDialog(QStringLiteral("taxDialog"),
                          form.isEditing() ? QStringLiteral("Edit Tax") : QStringLiteral("Add Tax"),
                          QStringLiteral("percent"),
                          form.isEditing() ? QStringLiteral("Update") : QStringLiteral("Create"),
                          page)
    , _container(container)
    , _form(std::move(form))
    , _name(formLineEdit(QStringLiteral("taxNameField"), QStringLiteral("e.g., GST, VAT"), this))
    , _rate(formLineEdit(QStringLiteral("taxRateField"), QStringLiteral("0.00"), this))
    , _type(new FormComboBox(this))
    , _inclusive(new SwitchTile(QStringLiteral("Is Inclusive"),
                                QStringLiteral("Tax is already included in item price"),
                                QStringLiteral("taxInclusiveSwitch"), this))
    , _active(new SwitchTile(QStringLiteral("Is Active"), QString(),
                             QStringLiteral("taxActiveSwitch"), this)) {
    _name->setText(_form.name);
    _rate->setText(_form.rateText);
    _rate->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    _type->setObjectName(QStringLiteral("taxTypeField"));
    _type->setMinimumHeight(40);
    for (const QString& type : kTaxTypes) {
        // Each item shows upper-case text but stores the original string as data, so _form.type
        // keeps its stored case.
        _type->addItem(type.toUpper(), type);
    }
    // A stored type outside the two choices is kept, shown as it is.
    if (_type->findData(_form.type) < 0) {
        _type->addItem(_form.type.toUpper(), _form.type);
    }
    // After the possible append above, findData always finds the form's type, so the index set
    // here is never -1.
    _type->setCurrentIndex(_type->findData(_form.type));
    for (SwitchTile* tile : {_inclusive, _active}) {
        tile->layout()->setContentsMargins(0, 4, 0, 4); // in line with the fields
    }
    _inclusive->toggle()->setChecked(_form.inclusive);
    _active->toggle()->setChecked(_form.active);

    fieldsLayout()->addWidget(FormDialog::fieldBlock(QStringLiteral("Tax Name *"), _name, this));
    fieldsLayout()->addWidget(FormDialog::fieldBlock(QStringLiteral("Rate *"), _rate, this));
    fieldsLayout()->addWidget(FormDialog::fieldBlock(QStringLiteral("Type"), _type, this));
    fieldsLayout()->addWidget(_inclusive);
    fieldsLayout()->addWidget(_active);

    // These connections come after the widgets are seeded, so the setText and setChecked calls
    // above do not write into _form. From here on, every edit updates _form at once.
    connect(_name, &QLineEdit::textChanged, this,
            [this](const QString& text) { _form.name = text; });
    connect(_rate, &QLineEdit::textChanged, this,
            [this](const QString& text) { _form.rateText = text; });
    connect(_type, &QComboBox::currentIndexChanged, this,
            [this] { _form.type = _type->currentData().toString(); });
    connect(_inclusive->toggle(), &QAbstractButton::toggled, this,
            [this](bool on) { _form.inclusive = on; });
    connect(_active->toggle(), &QAbstractButton::toggled, this,
            [this](bool on) { _form.active = on; });
    _name->setFocus();
}

QCoro::Task<FormSaveOutcome> TaxDialog::submit() {
    // The form already holds every edit, so the save task from saveTax is returned as it is.
    return saveTax(_container, _form);
}
