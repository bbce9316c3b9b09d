/*
 * Builds the bill-split bottom sheet and the payment row it shows for each guest. The sheet reads
 * its step, form and splits from a BillSplitController, and rebuilds its body only when the step
 * changes. Within a step, the custom-amount and by-items sections update their own widgets as the
 * form changes. In the pay step each SplitGuestPayRow keeps a copy of its share and of the order
 * and pays through paySplitShare. A paid share goes back to the sheet, which hands it to the
 * controller. Both coroutines hold a QPointer, so a widget deleted during the await is not
 * touched.
 */
#include "features/orders/views/bill_split_sheet.h"

#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/printer/printer_service.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/utils/bounded_number.h"
#include "core/utils/detached_task.h"
#include "core/utils/money.h"
#include "core/utils/responsive.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/screen_ui.h"
#include "core/widgets/widget_style.h"
#include "features/orders/controllers/order_detail_actions.h"
#include "features/orders/controllers/order_rounds.h"
#include "features/orders/views/order_view_parts.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/snack_bar.h"

namespace {

// chooseMode breaks out of the switch and takes the default "Split Bill" title, as does any value
// outside the three cases.
QString titleOf(SplitStep step) {
    switch (step) {
    case SplitStep::chooseMode:
        break;
    case SplitStep::configure:
        return QStringLiteral("Configure Split");
    case SplitStep::payGuests:
        return QStringLiteral("Pay Guests");
    }
    return QStringLiteral("Split Bill");
}

// The shared look of the sheet's wide action buttons. Button is QPushButton or BusyButton here,
// and each is built from a text and a parent.
template <typename Button>
Button* filledButton(const QString& text, Tone tone, const QString& name, QWidget* parent) {
    auto* button = new Button(text, parent);
    button->setObjectName(name);
    setTone(button, tone);
    setTextStyle(button, TextStyle::bold14);
    setButtonHeight(button, 48);
    return button;
}

} // namespace

// ---- One guest's row ----

SplitGuestPayRow::SplitGuestPayRow(ProviderContainer& container, BillSplitData split,
                                   OrderData order, int guestNumber, int guestCount,
                                   QWidget* parent)
    : QFrame(parent)
    , _container(container)
    , _split(std::move(split))
    , _order(std::move(order))
    , _guestNumber(guestNumber)
    , _guestCount(guestCount) {
    // Object names carry the zero-based index, so guest 1's row is splitRow_0. The header, method
    // tiles, fields and pay button use the same index.
    setObjectName(QStringLiteral("splitRow_%1").arg(guestNumber - 1));
    setCardStyle(this, CardStyle::tileSmall);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 12);
    layout->setSpacing(10);
    layout->addWidget(_buildHeader());
    layout->addWidget(_buildPayForm());
    // The print button depends on the printer being connected, so its visibility is refreshed on
    // every connection change, not only when the share changes.
    OrderViewParts::watchPrinterConnection(_container, this, [this] { _showPrintButton(); });
    // _showShare ends with _showExpanded, so these two calls fill every label, set the form's
    // visibility and tint the method tiles before the row first shows.
    _showShare();
    _showMethod();
}

// The header is the tappable part of the row: badge, label with paid-via line, amount, print
// button and chevron. It is built empty, and _showShare fills in its contents.
TapFrame* SplitGuestPayRow::_buildHeader() {
    const int index = _guestNumber - 1;
    auto* header = new TapFrame(this);
    header->setObjectName(QStringLiteral("splitRowHeader_%1").arg(index));
    setStyleProperty(header, "hoverFill", true); // also shows where the keyboard is
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    _badge = new QLabel(header);
    _badge->setObjectName(QStringLiteral("splitRowBadge"));
    _badge->setFixedSize(32, 32);
    _badge->setAlignment(Qt::AlignCenter);
    setTextStyle(_badge, TextStyle::extraBold);
    layout->addWidget(_badge);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    _label = new QLabel(header);
    _label->setTextFormat(Qt::PlainText);
    setTextStyle(_label, TextStyle::bold14);
    texts->addWidget(_label);
    _paidVia = new QLabel(header);
    _paidVia->setObjectName(QStringLiteral("splitRowPaidVia"));
    setTextStyle(_paidVia, TextStyle::medium12, Tone::green);
    texts->addWidget(_paidVia);
    layout->addLayout(texts, 1);
    _amount = new QLabel(header);
    _amount->setObjectName(QStringLiteral("splitRowAmount"));
    layout->addWidget(_amount);
    _print = iconButton(QStringLiteral("print"), ScreenColors::neutral(),
                        QStringLiteral("splitRowPrint_%1").arg(index), header, 18);
    _print->setToolTip(QStringLiteral("Print Receipt"));
    // Prints this guest's share as guest _guestNumber of _guestCount. The print runs detached, so
    // the row neither waits for it nor shows its result.
    connect(_print, &QToolButton::clicked, this, [this] {
        runDetached(_container.read(printerServiceProvider)
                        ->printSplitBill(_order, _split, _guestNumber, _guestCount),
                    "Print Split Bill");
    });
    layout->addWidget(_print);
    _chevron = iconLabel(QStringLiteral("expand_more"), ScreenColors::neutral(), 20, header);
    layout->addWidget(_chevron);
    // A tap on the header opens or closes the pay form; _toggle ignores it once the share is paid.
    connect(header, &TapFrame::clicked, this, &SplitGuestPayRow::_toggle);
    return header;
}

// Builds the form that sits under the header: method tiles, the tendered and reference fields, and
// the pay button. _showMethod and _showExpanded decide which parts are visible.
QWidget* SplitGuestPayRow::_buildPayForm() {
    const int index = _guestNumber - 1;
    _payForm = new QWidget(this);
    auto* layout = new QVBoxLayout(_payForm);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* methods = new QHBoxLayout;
    methods->setSpacing(8);
    // A tile's text is itself the stored method. _chooseMethod keeps it in _selectedMethod,
    // _showMethod compares it with "Cash", and _pay passes it to paySplitShare.
    for (const QString& method :
         {QStringLiteral("Cash"), QStringLiteral("Card"), QStringLiteral("UPI")}) {
        auto* tile = new TapFrame(_payForm);
        tile->setObjectName(QStringLiteral("splitRowMethod_%1_%2").arg(index).arg(method));
        auto* tileLayout = new QVBoxLayout(tile);
        tileLayout->setContentsMargins(6, 8, 6, 8);
        auto* text = new QLabel(method, tile);
        text->setAlignment(Qt::AlignCenter);
        tileLayout->addWidget(text);
        connect(tile, &TapFrame::clicked, this, [this, method] { _chooseMethod(method); });
        methods->addWidget(tile, 1);
        _methodTiles.append(MethodTile{method, tile, text});
    }
    layout->addLayout(methods);
    _fieldLabel = new QLabel(_payForm);
    setTextStyle(_fieldLabel, TextStyle::semibold12, Tone::secondary);
    layout->addWidget(_fieldLabel);
    // Each method keeps its own field, so that going back to one finds its text.
    _tendered = new QLineEdit(_payForm);
    _tendered->setObjectName(QStringLiteral("splitRowTendered_%1").arg(index));
    _tendered->setPlaceholderText(QStringLiteral("₹ "));
    _tendered->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    layout->addWidget(_tendered);
    _reference = new QLineEdit(_payForm);
    _reference->setObjectName(QStringLiteral("splitRowReference_%1").arg(index));
    layout->addWidget(_reference);
    // The idle text starts empty; _showShare sets it to "Pay" plus the share's formatted amount.
    _payButton = filledButton<BusyButton>(QString(), Tone::green,
                                          QStringLiteral("splitRowPay_%1").arg(index), _payForm);
    connect(_payButton, &QPushButton::clicked, this, &SplitGuestPayRow::_pay);
    layout->addWidget(_payButton);
    return _payForm;
}

// Called with the share that comes back from a payment. A paid share closes the form, so the row
// collapses to its paid summary.
void SplitGuestPayRow::setSplit(const BillSplitData& split) {
    _split = split;
    if (_split.paid) {
        _isExpanded = false;
    }
    _showShare();
}

// Redraws everything that depends on the share: badge number or check, label, paid-via line,
// amount colour, pay button text, chevron, print button and form visibility.
void SplitGuestPayRow::_showShare() {
    const bool paid = _split.paid;
    // Outlined in green once paid.
    setStyleProperty(this, "tone", paid ? QString::fromLatin1(toneName(Tone::green)) : QString());
    setTint(_badge, "badge", paid ? Tone::green : Tone::indigo);
    if (paid) {
        _badge->setPixmap(AppIcons::pixmap(QStringLiteral("check"), ScreenColors::green(), 18,
                                           _badge->devicePixelRatioF()));
    } else {
        _badge->setText(QString::number(_guestNumber));
    }
    _label->setText(_split.label);
    // The method text is set even while unpaid, but the line is visible only once paid.
    _paidVia->setText(QStringLiteral("Paid via ") + _split.paymentMethod());
    _paidVia->setVisible(paid);
    _amount->setText(formatRupees(_split.amount));
    setTextStyle(_amount, TextStyle::extraBold15, paid ? Tone::green : Tone::primary);
    _payButton->setIdleText(QStringLiteral("Pay ") + formatRupees(_split.amount));
    _chevron->setVisible(!paid);
    _showPrintButton();
    _showExpanded();
}

void SplitGuestPayRow::_showPrintButton() {
    // Printing is offered only for a paid share, and only while the printer service reports a
    // connection.
    _print->setVisible(_split.paid && _container.read(printerServiceProvider)->state().isConnected);
}

void SplitGuestPayRow::_showExpanded() {
    // A paid share keeps the form hidden whatever _isExpanded holds. The chevron still follows
    // _isExpanded, but it is hidden once paid.
    const bool open = !_split.paid && _isExpanded;
    _chevron->setPixmap(AppIcons::pixmap(
        _isExpanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
        ScreenColors::neutral(), 20, _chevron->devicePixelRatioF()));
    _payForm->setVisible(open);
}

void SplitGuestPayRow::_showMethod() {
    for (const MethodTile& entry : _methodTiles) {
        const bool selected = entry.method == _selectedMethod;
        setTint(entry.tile, selected ? "optionChosen" : "option", Tone::indigo);
        if (selected) {
            setTextStyle(entry.text, TextStyle::extraBold13, Tone::indigo);
        } else {
            setTextStyle(entry.text, TextStyle::medium13, Tone::primary);
        }
    }
    // Cash asks for the amount tendered, and any other method shows the optional reference field.
    // Both fields keep their text while hidden, and _pay sends both texts whatever the method.
    const bool cash = _selectedMethod == u"Cash";
    _fieldLabel->setText(cash ? QStringLiteral("Amount Tendered")
                              : QStringLiteral("Transaction ID (optional)"));
    _tendered->setVisible(cash);
    _reference->setVisible(!cash);
}

void SplitGuestPayRow::_showBusy() {
    // Disabling the button while busy keeps a second tap from starting another payment; _pay also
    // returns early while _isProcessing is set.
    _payButton->setEnabled(!_isProcessing);
    _payButton->setBusy(_isProcessing);
}

void SplitGuestPayRow::_toggle() {
    if (_split.paid) {
        return;
    }
    _isExpanded = !_isExpanded;
    _showExpanded();
}

void SplitGuestPayRow::_chooseMethod(const QString& method) {
    _selectedMethod = method;
    _showMethod();
}

// _pay starts the payment task and hands it to _finishPay, which awaits it; _pay itself returns at
// once.
void SplitGuestPayRow::_pay() {
    if (_isProcessing) {
        return;
    }
    _isProcessing = true;
    _showBusy();
    // The QPointer lets _finishPay tell whether the row was deleted while the payment ran, for
    // example when the sheet rebuilt its body or closed.
    _finishPay(QPointer<SplitGuestPayRow>(this),
               paySplitShare(_container, _order.id, _split, _selectedMethod, _tendered->text(),
                             _reference->text()));
}

QCoro::Task<> SplitGuestPayRow::_finishPay(QPointer<SplitGuestPayRow> row,
                                           QCoro::Task<SharePaymentOutcome> running) {
    const SharePaymentOutcome outcome = co_await std::move(running);
    // A deleted row is left alone: the outcome is neither shown nor reported to the sheet.
    if (!row) {
        co_return;
    }
    row->_isProcessing = false;
    row->_showBusy();
    // A returned split means the share was paid. The row shows it as paid, shows any message, and
    // then tells the sheet. Without a split only the message, if any, is shown, and the form stays
    // open for another try.
    if (outcome.split) {
        row->_isExpanded = false;
        const BillSplitData paid = *outcome.split;
        row->setSplit(paid);
        if (outcome.message) {
            showScreenMessage(row, *outcome.message);
        }
        // Emitted last, once the row is fully updated, so nothing of the row is used after the
        // receivers run.
        Q_EMIT row->sharePaid(paid);
        co_return;
    }
    if (outcome.message) {
        showScreenMessage(row, *outcome.message);
    }
}

// ---- The sheet ----

BillSplitSheet::BillSplitSheet(ProviderContainer& container, OrderData order, QWidget* parent)
    : QWidget(parent)
    , _container(container)
    , _controller(new BillSplitController(container, std::move(order), this)) {
    setObjectName(QStringLiteral("billSplitSheet"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(grabHandle(this));
    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 0, 20, 10);
    header->setSpacing(8);
    _backButton = iconButton(QStringLiteral("arrow_back"), AppTheme::textPrimary(),
                             QStringLiteral("splitBackButton"), this);
    header->addWidget(_backButton);
    _title = new QLabel(this);
    _title->setObjectName(QStringLiteral("splitTitle"));
    setTextStyle(_title, TextStyle::extraBold19);
    header->addWidget(_title, 1);
    _remainingPill = new QLabel(this);
    _remainingPill->setObjectName(QStringLiteral("splitRemainingPill"));
    setTextStyle(_remainingPill, TextStyle::extraBold);
    setTint(_remainingPill, "pill", Tone::indigo);
    // The pill is set once from the form's remaining amount when the sheet opens; _refresh does
    // not change it.
    _remainingPill->setText(formatRupees(_controller->form().remainingAmount()));
    header->addWidget(_remainingPill);
    layout->addLayout(header);
    layout->addWidget(divider(this));
    _bodyLayout = new QVBoxLayout;
    _bodyLayout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(_bodyLayout, 1);

    // Back is handled by the controller; its changed signal then brings the sheet to the step it
    // moved to.
    connect(_backButton, &QToolButton::clicked, this, [this] { _controller->back(); });
    // Every controller change goes through _refresh, which updates the header and buttons and
    // rebuilds the body only for a new step.
    connect(_controller, &BillSplitController::changed, this, &BillSplitSheet::_refresh);
    _refresh();
}

void BillSplitSheet::_refresh() {
    const SplitStep step = _controller->step();
    _backButton->setVisible(step != SplitStep::chooseMode);
    // Back may be visible yet disabled, as canGoBack decides.
    _backButton->setEnabled(_controller->canGoBack());
    _title->setText(titleOf(step));
    // Comparing with _shownStep keeps keystrokes in the custom fields and taps on item steppers
    // from rebuilding the page. regroup clears _shownStep to force a rebuild for a new guest
    // count.
    if (step != _shownStep) {
        _showStep();
    }
    // _confirmButton and _doneButton are null unless their step is shown, because _showStep clears
    // them before building.
    if (_confirmButton) {
        const bool busy = _controller->isProcessing();
        _confirmButton->setBusy(busy);
        _confirmButton->setEnabled(!busy);
    }
    if (_doneButton) {
        // The Done button appears only once the controller reports that every share is paid.
        _doneButton->setVisible(_controller->allPaid());
    }
}

void BillSplitSheet::_showStep() {
    _shownStep = _controller->step();
    // The old body is hidden at once but deleted only when control returns to the event loop. This
    // lets a step change run from inside a slot of one of the body's own widgets, such as the
    // guest stepper.
    if (_body) {
        _body->hide();
        _body->deleteLater();
    }
    // These pointers and lists point into the old body, so they are cleared before the new one is
    // built. Each builder sets again only the ones its step uses.
    _customStatus = nullptr;
    _customTotal = nullptr;
    _customBox = nullptr;
    _confirmButton = nullptr;
    _doneButton = nullptr;
    _rows.clear();
    _itemCards.clear();
    _itemSteppers.clear();
    // _shownStep was set just above, so it holds a value here.
    switch (*_shownStep) {
    case SplitStep::chooseMode:
        _body = _buildModeSelector();
        break;
    case SplitStep::configure:
        _body = _buildConfigureStep();
        break;
    case SplitStep::payGuests:
        _body = _buildPayStep();
        break;
    }
    _bodyLayout->addWidget(_body);
    _body->show();
}

// Each card passes its mode key to the controller, which decides the next step.
QWidget* BillSplitSheet::_buildModeSelector() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("splitModeStep"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 14, 20, 20);
    layout->setSpacing(12);
    auto* orderLine = new QLabel(
        QStringLiteral("Order #") + QString::number(_controller->form().order().id), page);
    setTextStyle(orderLine, TextStyle::semibold14, Tone::secondary);
    layout->addWidget(orderLine);
    struct Mode {
        QString value;
        QString title;
        QString subtitle;
        QString icon;
    };
    // The value keys are the same strings _buildConfigureStep compares with form.splitMode() to
    // choose its section.
    const QList<Mode> modes{
        {QStringLiteral("equal"), QStringLiteral("Split Equally"),
         QStringLiteral("Divide the bill equally among guests"), QStringLiteral("groups")},
        {QStringLiteral("by_items"), QStringLiteral("Split by Items"),
         QStringLiteral("Assign specific items to each guest"), QStringLiteral("receipt_long")},
        {QStringLiteral("custom"), QStringLiteral("Custom Amounts"),
         QStringLiteral("Enter custom amount for each guest"), QStringLiteral("edit")}};
    for (const Mode& mode : modes) {
        auto* card = new TapFrame(page);
        card->setObjectName(QStringLiteral("splitMode_%1").arg(mode.value));
        setStyleProperty(card, "tint", QStringLiteral("hoverCard"));
        auto* cardLayout = new QHBoxLayout(card);
        cardLayout->setContentsMargins(14, 12, 14, 12);
        cardLayout->setSpacing(12);
        auto* icon = new QLabel(card);
        icon->setObjectName(QStringLiteral("splitModeIcon"));
        icon->setFixedSize(40, 40);
        icon->setAlignment(Qt::AlignCenter);
        icon->setPixmap(
            AppIcons::pixmap(mode.icon, ScreenColors::indigo(), 22, icon->devicePixelRatioF()));
        setTint(icon, "iconTile", Tone::indigo);
        cardLayout->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = new QLabel(mode.title, card);
        setTextStyle(title, TextStyle::bold15);
        texts->addWidget(title);
        auto* subtitle = new QLabel(mode.subtitle, card);
        subtitle->setWordWrap(true);
        setTextStyle(subtitle, TextStyle::regular12, Tone::secondary);
        texts->addWidget(subtitle);
        cardLayout->addLayout(texts, 1);
        cardLayout->addWidget(
            iconLabel(QStringLiteral("chevron_right"), ScreenColors::neutral(), 20, card));
        // Copied into each lambda so that every card keeps its own mode after the list goes out of
        // scope.
        const QString value = mode.value;
        connect(card, &TapFrame::clicked, this, [this, value] { _controller->chooseMode(value); });
        layout->addWidget(card);
    }
    layout->addStretch(1);
    return page;
}

QWidget* BillSplitSheet::_buildConfigureStep() {
    auto* scroll = plainScroll(this);
    scroll->setObjectName(QStringLiteral("splitConfigureStep"));
    auto* page = new QWidget(scroll);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 14, 20, 20);
    layout->setSpacing(14);
    // The form is read once to lay out the page. Changing the guest count rebuilds the page, so
    // the counts and enabled states set here stay current.
    const BillSplitForm& form = _controller->form();

    auto* guests = new QHBoxLayout;
    auto* guestsLabel = new QLabel(QStringLiteral("Number of Guests"), page);
    setTextStyle(guestsLabel, TextStyle::bold14);
    guests->addWidget(guestsLabel, 1);
    QToolButton* minus =
        stepperButton(QStringLiteral("remove"), QStringLiteral("splitGuestsMinus"), page, 34);
    minus->setEnabled(form.canRemoveGuest());
    guests->addWidget(minus);
    auto* count = new QLabel(QString::number(form.guestCount()), page);
    count->setObjectName(QStringLiteral("splitGuestCount"));
    count->setAlignment(Qt::AlignCenter);
    count->setMinimumWidth(36);
    setTextStyle(count, TextStyle::extraBold18);
    guests->addWidget(count);
    QToolButton* plus =
        stepperButton(QStringLiteral("add"), QStringLiteral("splitGuestsPlus"), page, 34);
    plus->setEnabled(form.canAddGuest());
    guests->addWidget(plus);
    layout->addLayout(guests);
    // Adding or removing a guest changes how many custom fields and stepper rows the page needs.
    // So instead of patching widgets, regroup changes the form and then has the step built anew.
    const auto regroup = [this](bool more) {
        if (more) {
            _controller->form().addGuest();
        } else {
            _controller->form().removeGuest();
        }
        _shownStep.reset(); // the configuration is laid out again for the new guests
        _controller->formChanged();
    };
    connect(minus, &QToolButton::clicked, this, [regroup] { regroup(false); });
    connect(plus, &QToolButton::clicked, this, [regroup] { regroup(true); });

    // An absent or unknown mode shows no section, only the Confirm button.
    const QString mode = form.splitMode().value_or(QString());
    if (mode == u"equal") {
        layout->addWidget(_buildEqualPreview(page));
    } else if (mode == u"custom") {
        layout->addWidget(_buildCustomConfig(page));
    } else if (mode == u"by_items") {
        layout->addWidget(_buildByItemsConfig(page));
    }
    // _refresh keeps this button busy and disabled while the controller reports it is processing.
    auto* confirm = filledButton<BusyButton>(QStringLiteral("Confirm Split"), Tone::indigo,
                                             QStringLiteral("splitConfirmButton"), page);
    _confirmButton = confirm;
    connect(confirm, &QPushButton::clicked, this, &BillSplitSheet::_createSplits);
    layout->addWidget(confirm);
    layout->addStretch(1);
    scroll->setWidget(page);
    page->setAutoFillBackground(false);
    return scroll;
}

QWidget* BillSplitSheet::_buildEqualPreview(QWidget* parent) {
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("splitEqualPreview"));
    setTint(box, "preview", Tone::green);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, 14, 16, 14);
    auto* label = new QLabel(QStringLiteral("Each guest pays:"), box);
    label->setAlignment(Qt::AlignCenter);
    setTextStyle(label, TextStyle::regular14, Tone::secondary);
    layout->addWidget(label);
    // The equal share is read at build time; a change of guest count rebuilds this preview with
    // the new figure.
    auto* share = new QLabel(formatRupees(_controller->form().equalShare()), box);
    share->setObjectName(QStringLiteral("splitEqualShare"));
    share->setAlignment(Qt::AlignCenter);
    setTextStyle(share, TextStyle::black28, Tone::green);
    layout->addWidget(share);
    return box;
}

QWidget* BillSplitSheet::_buildCustomConfig(QWidget* parent) {
    auto* section = new QWidget(parent);
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // One field per entry in customTexts, filled with that entry's text, so a rebuild keeps what
    // was typed.
    const QStringList& texts = _controller->form().customTexts();
    for (int guest = 0; guest < texts.size(); ++guest) {
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(QStringLiteral("Guest %1").arg(guest + 1), section);
        setTextStyle(label, TextStyle::semibold14);
        row->addWidget(label, 1);
        auto* field = new QLineEdit(texts.at(guest), section);
        field->setObjectName(QStringLiteral("splitCustomAmount_%1").arg(guest));
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        field->setFixedWidth(150);
        // The rupee sign is a child label laid over the field's left edge; the text margin keeps
        // typed digits clear of it.
        auto* prefix = new QLabel(QStringLiteral("₹ "), field);
        setTextStyle(prefix, TextStyle::regular14, Tone::secondary);
        prefix->move(12, 9);
        field->setTextMargins(16, 0, 0, 0);
        // Each keystroke stores the text in the form and refreshes only the summary, leaving the
        // field and its focus untouched.
        connect(field, &QLineEdit::textChanged, this, [this, guest](const QString& text) {
            _controller->form().setCustomText(guest, text);
            _updateCustomSummary();
        });
        row->addWidget(field);
        layout->addLayout(row);
    }
    auto* box = new QFrame(section);
    box->setObjectName(QStringLiteral("splitCustomSummary"));
    _customBox = box;
    auto* boxLayout = new QHBoxLayout(box);
    boxLayout->setContentsMargins(14, 10, 14, 10);
    auto* status = new QLabel(box);
    status->setObjectName(QStringLiteral("splitCustomStatus"));
    _customStatus = status;
    boxLayout->addWidget(status, 1);
    auto* total = new QLabel(box);
    total->setObjectName(QStringLiteral("splitCustomTotal"));
    _customTotal = total;
    boxLayout->addWidget(total);
    layout->addWidget(box);
    _updateCustomSummary();
    return section;
}

void BillSplitSheet::_updateCustomSummary() {
    // _customBox is null outside the custom configuration, where there is no summary to update.
    if (!_customBox) {
        return;
    }
    const BillSplitForm& form = _controller->form();
    // Green with a tick when customTotalMatches holds; otherwise red with the remaining
    // difference.
    const bool matches = form.customTotalMatches();
    const Tone tone = matches ? Tone::green : Tone::red;
    setTint(_customBox, "check", tone);
    // An amount beyond the bound leaves no sum to show; Confirm Split says which guest's it is.
    const auto shown = [](std::optional<double> figure) {
        return figure ? formatRupees(*figure) : outOfRangeText();
    };
    _customStatus->setText(matches
                               ? QStringLiteral("✓ Total matches")
                               : QStringLiteral("Remaining: ") + shown(form.customDifference()));
    setTextStyle(_customStatus, TextStyle::bold13, tone);
    // Shows the sum entered over the amount remaining, each formatted as rupees, for example a sum
    // of 500 against 800 remaining.
    _customTotal->setText(shown(form.customSum()) + QStringLiteral(" / ") +
                          formatRupees(form.remainingAmount()));
    setTextStyle(_customTotal, TextStyle::semibold13);
}

QWidget* BillSplitSheet::_buildByItemsConfig(QWidget* parent) {
    auto* section = new QWidget(parent);
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* hint = new QLabel(QStringLiteral("Assign item quantities to guests"), section);
    setTextStyle(hint, TextStyle::semibold13, Tone::secondary);
    layout->addWidget(hint);
    const BillSplitForm& form = _controller->form();
    // One card per order line, with a stepper row for each guest. Each stepper's lambdas capture
    // the line and guest index by value.
    for (const OrderItemData& line : form.order().items) {
        auto* card = new QFrame(section);
        card->setObjectName(QStringLiteral("splitItem_%1").arg(line.id));
        setCardStyle(card, CardStyle::tileCompact);
        auto* cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(12, 10, 12, 10);
        cardLayout->setSpacing(6);
        auto* top = new QHBoxLayout;
        auto* name = new QLabel(OrderRounds::lineTitle(line), card);
        name->setWordWrap(true);
        setTextStyle(name, TextStyle::bold14);
        top->addWidget(name, 1);
        // The quantity ordered and the unit price, which already includes add-ons.
        auto* price =
            new QLabel(QStringLiteral("%1x ").arg(line.quantity) + formatRupees(line.price), card);
        setTextStyle(price, TextStyle::semibold13, Tone::secondary);
        top->addWidget(price);
        cardLayout->addLayout(top);
        auto* remaining = new QLabel(card);
        remaining->setObjectName(QStringLiteral("splitItemRemaining"));
        setTextStyle(remaining, TextStyle::semibold12, Tone::orange);
        keepRoomWhenHidden(remaining); // assigned in full, the steppers below stay put
        cardLayout->addWidget(remaining);
        // The cards and steppers keep copies of their line, so _updateByItems can refresh them all
        // after a tap without rebuilding the page.
        _itemCards.append(ItemCard{line, card, remaining});
        for (int guest = 0; guest < form.guestCount(); ++guest) {
            auto* row = new QHBoxLayout;
            auto* label = new QLabel(QStringLiteral("Guest %1").arg(guest + 1), card);
            setTextStyle(label, TextStyle::regular13, Tone::secondary);
            row->addWidget(label, 1);
            QToolButton* minus = stepperButton(
                QStringLiteral("remove"),
                QStringLiteral("splitItemMinus_%1_%2").arg(line.id).arg(guest), card, 28);
            row->addWidget(minus);
            auto* quantity = new QLabel(card);
            quantity->setObjectName(QStringLiteral("splitItemQty_%1_%2").arg(line.id).arg(guest));
            quantity->setAlignment(Qt::AlignCenter);
            quantity->setMinimumWidth(32);
            setTextStyle(quantity, TextStyle::bold14);
            row->addWidget(quantity);
            QToolButton* plus = stepperButton(
                QStringLiteral("add"),
                QStringLiteral("splitItemPlus_%1_%2").arg(line.id).arg(guest), card, 28);
            row->addWidget(plus);
            // A tap changes the form and then refreshes every card and stepper, not only this one.
            connect(minus, &QToolButton::clicked, this, [this, guest, line] {
                _controller->form().decrease(guest, line);
                _updateByItems();
            });
            connect(plus, &QToolButton::clicked, this, [this, guest, line] {
                _controller->form().increase(guest, line);
                _updateByItems();
            });
            _itemSteppers.append(ItemStepper{line, guest, minus, plus, quantity});
            cardLayout->addLayout(row);
        }
        layout->addWidget(card);
    }
    _updateByItems();
    return section;
}

// Reads the form again for each stored card and stepper, and sets the green outline, the remaining
// count, each stepper's enabled state and its assigned quantity.
void BillSplitSheet::_updateByItems() {
    const BillSplitForm& form = _controller->form();
    for (const ItemCard& entry : _itemCards) {
        const bool full = form.isFullyAssigned(entry.line);
        // Outlined in green once every unit is assigned.
        setStyleProperty(entry.card, "tone",
                         full ? QString::fromLatin1(toneName(Tone::green)) : QString());
        entry.remaining->setVisible(!full);
        // The remainder is printed with one decimal, since assigned quantities may be fractional.
        // Example: a line of 3 with 1.5 assigned reads "Remaining: 1.5".
        entry.remaining->setText(
            QStringLiteral("Remaining: ") +
            QString::number(entry.line.quantity - form.assignedTotal(entry.line.id), 'f', 1));
    }
    for (const ItemStepper& stepper : _itemSteppers) {
        stepper.minus->setEnabled(form.canDecrease(stepper.guest, stepper.line));
        stepper.plus->setEnabled(form.canIncrease(stepper.guest, stepper.line));
        stepper.quantity->setText(
            BillSplitForm::quantityText(form.assigned(stepper.guest, stepper.line.id)));
    }
}

QWidget* BillSplitSheet::_buildPayStep() {
    auto* scroll = plainScroll(this);
    scroll->setObjectName(QStringLiteral("splitPayStep"));
    auto* page = new QWidget(scroll);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 14, 20, 20);
    layout->setSpacing(10);
    // One row per split, in the controller's order. The index i ties a row's sharePaid signal back
    // to the same share in the controller.
    const QList<BillSplitData>& splits = _controller->splits();
    const OrderData& order = _controller->form().order();
    for (int i = 0; i < splits.size(); ++i) {
        // Each row holds copies of its share and of the order, so later changes to the
        // controller's splits do not reach it.
        auto* row =
            new SplitGuestPayRow(_container, splits.at(i), order, i + 1, int(splits.size()), page);
        connect(row, &SplitGuestPayRow::sharePaid, this,
                [this, i](const BillSplitData& paid) { _sharePaid(i, paid); });
        _rows << row;
        layout->addWidget(row);
    }
    auto* done = filledButton<QPushButton>(QStringLiteral("All Guests Paid — Done"), Tone::green,
                                           QStringLiteral("splitDoneButton"), page);
    done->setIcon(AppIcons::icon(QStringLiteral("check_circle"), Qt::white, 20));
    _doneButton = done;
    // Done only closes the sheet.
    connect(done, &QPushButton::clicked, this, [this] { BottomSheet::closeSheetOf(this); });
    layout->addWidget(done);
    layout->addStretch(1);
    scroll->setWidget(page);
    page->setAutoFillBackground(false);
    return scroll;
}

// The controller takes the paid share at its index. When takePaidShare returns true, the sheet
// emits allSharesPaid.
void BillSplitSheet::_sharePaid(int index, const BillSplitData& split) {
    if (_controller->takePaidShare(index, split)) {
        Q_EMIT allSharesPaid();
    }
}

// Errors are shown as a fixed snack bar on the sheet.
void BillSplitSheet::_showError(const QString& message) {
    showSnackBar(this, SnackBarRequest{message, SnackBarTone::error, SnackBarBehavior::fixed});
}

// Confirm runs the controller's createSplits. A message that comes back is shown as an error, and
// none means there is nothing to show.
void BillSplitSheet::_createSplits() {
    _finishCreate(QPointer<BillSplitSheet>(this), _controller->createSplits());
}

QCoro::Task<> BillSplitSheet::_finishCreate(QPointer<BillSplitSheet> sheet,
                                            QCoro::Task<std::optional<QString>> running) {
    const std::optional<QString> message = co_await std::move(running);
    // Nothing is shown if the sheet was deleted during the await.
    if (sheet && message) {
        sheet->_showError(*message);
    }
}

BillSplitSheet* BillSplitSheet::open(QWidget* anchor, ProviderContainer& container, OrderData order,
                                     std::optional<int> maxWidth) {
    auto* sheet = new BillSplitSheet(container, std::move(order));
    BottomSheetOptions options;
    options.scrollControlled = true;
    // The sheet opens at 85% of the available height, capped at 800.
    options.heightFactor = 0.85;
    options.maxHeight = 800;
    // The width limit is applied only when the anchor's window is wider than mobile; on mobile it
    // is left out.
    if (maxWidth && !Responsive::isMobile(windowWidthOf(anchor))) {
        options.maxWidth = *maxWidth;
    }
    BottomSheet::open(anchor, sheet, options);
    return sheet;
}
