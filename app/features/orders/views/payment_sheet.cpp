/*
 * Builds the bottom sheet that records a payment against an order. It shows a title with the
 * payable amount, a summary of the outstanding, discount and payable figures, tiles for the method
 * and the discount type, and a discount field. Below those it shows either a tendered-amount field
 * with quick chips or a reference field, above a fixed footer holding Confirm and Split. Every
 * edit goes straight to PaymentSheetController, and its changed signal drives _refresh, which
 * redraws all figures, tiles and visibilities from the controller's form and figures. Confirm
 * starts the controller's confirm task, and _finishPayment handles the outcome once the sheet is
 * known to still exist. _openSplit closes this sheet and opens the bill split in its place.
 */
#include "features/orders/views/payment_sheet.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/utils/responsive.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/screen_ui.h"
#include "core/widgets/widget_style.h"
#include "features/orders/views/order_view_parts.h"
#include "features/pos/providers/order_provider.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/chip.h"

namespace {

// Bold heading placed above a section's controls; used by addSection and inside the tender and
// reference sections.
QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    setTextStyle(label, TextStyle::bold14);
    return label;
}

// Left-hand text of a summary row, in the secondary colour, so the figures at the right stand out.
QLabel* summaryLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    setTextStyle(label, TextStyle::regular14, Tone::secondary);
    return label;
}

} // namespace

// The controller takes the moved order and has the sheet as its Qt parent, so it is deleted with
// the sheet. The build helpers leave every value blank, and the closing _refresh call fills them
// all in.
PaymentSheet::PaymentSheet(ProviderContainer& container, OrderData order, QWidget* parent)
    : QWidget(parent)
    , _container(container)
    , _controller(new PaymentSheetController(container, std::move(order), this)) {
    setObjectName(QStringLiteral("paymentSheet"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The grab handle sits outside the scroll area, so it never scrolls away; sizeHint adds its
    // height separately.
    _handle = grabHandle(this);
    outer->addWidget(_handle);
    auto* scroll = plainScroll(this);
    scroll->setObjectName(QStringLiteral("paymentContent"));
    auto* body = new QWidget(scroll);
    // Kept so sizeHint can ask for the full content height rather than the scroll area's height.
    _body = body;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 4, 24, 6);
    // Room enough between the sections for the change to show above the footer in a window
    // 800 high; each caption stands as close to its own controls as "Amount Tendered" does.
    layout->setSpacing(12);
    // Stacks an optional caption and its content with spacing 2 when there is no heading and 8
    // below a heading. It then adds the section layout to the body layout, which takes it over.
    // For example, "Payment Method" gives a caption and, 8 below it, the method tiles.
    const auto addSection = [layout, body](QLayout* section, const QString& heading,
                                           QWidget* content) {
        section->setSpacing(heading.isEmpty() ? 2 : 8);
        if (!heading.isEmpty()) {
            section->addWidget(caption(heading, body));
        }
        section->addWidget(content);
        layout->addLayout(section);
    };

    auto* titleBlock = new QVBoxLayout;
    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Record Payment"), body);
    title->setObjectName(QStringLiteral("paymentTitle"));
    setTextStyle(title, TextStyle::extraBold20);
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    // Filled by _refresh with the same payable figure as the summary's "Payable now" row.
    _payablePill = new QLabel(body);
    _payablePill->setObjectName(QStringLiteral("paymentPayablePill"));
    setTextStyle(_payablePill, TextStyle::extraBold14);
    setTint(_payablePill, "pill", Tone::indigo);
    titleRow->addWidget(_payablePill);
    titleBlock->addLayout(titleRow);
    // Reads the order from the controller, since the constructor's `order` argument has already
    // been moved into it.
    auto* orderLine = new QLabel(QStringLiteral("Order ") + _controller->order().displayId(), body);
    orderLine->setObjectName(QStringLiteral("paymentOrderLine"));
    setTextStyle(orderLine, TextStyle::regular14, Tone::secondary);
    addSection(titleBlock, QString(), orderLine);

    // The summary and tender widgets come without a heading, so they are added directly instead of
    // through addSection.
    layout->addWidget(_buildSummary());
    addSection(new QVBoxLayout, QStringLiteral("Payment Method"), _buildMethods());
    addSection(new QVBoxLayout, QStringLiteral("Manual Discount"), _buildDiscount());
    layout->addWidget(_buildTender());
    layout->addStretch(1);
    scroll->setWidget(body);
    // Leaves the body unpainted so the sheet's own background shows behind the scrolling content.
    body->setAutoFillBackground(false);
    outer->addWidget(scroll, 1);

    // The buttons stand below the scrolling content, at the foot of the sheet: whatever the
    // sections above show or hide, Confirm stays where the pointer found it.
    _footer = new QWidget(this);
    auto* footer = new QVBoxLayout(_footer);
    footer->setContentsMargins(24, 8, 24, 16);
    footer->setSpacing(10);
    // Starts with no text; _refresh sets the idle text from the chosen method, for example
    // "Confirm Cash Payment".
    _confirmButton = new BusyButton(QString(), _footer);
    _confirmButton->setObjectName(QStringLiteral("paymentConfirmButton"));
    setTone(_confirmButton, Tone::green);
    setTextStyle(_confirmButton, TextStyle::bold15);
    setButtonHeight(_confirmButton, 50);
    footer->addWidget(_confirmButton);

    // An outlined indigo icon button with the "Split Bill" tooltip, 46 high to sit under the
    // 50-high Confirm.
    _splitButton = OrderViewParts::actionIconButton(
        QStringLiteral("call_split"), Tone::indigo, false, Tone::indigo,
        QStringLiteral("paymentSplitButton"), QStringLiteral("Split Bill"), _footer, 46);
    footer->addWidget(_splitButton);
    outer->addWidget(_footer);
    // The buttons line up with the fields above also while the content's scroll bar shows.
    _scrollBar = scroll->verticalScrollBar();
    // eventFilter watches this bar's show, hide and resize events to widen the footer's right
    // margin.
    _scrollBar->installEventFilter(this);

    connect(_confirmButton, &QPushButton::clicked, this, &PaymentSheet::_confirmPayment);
    connect(_splitButton, &QPushButton::clicked, this, &PaymentSheet::_openSplit);
    connect(_controller, &PaymentSheetController::changed, this, &PaymentSheet::_refresh);
    _refresh();
}

// The box has no parent until the constructor adds it to the body layout. Each row writes its
// value label into the referenced member, which is how _refresh later finds the labels to update.
QWidget* PaymentSheet::_buildSummary() {
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("paymentSummary"));
    setTint(box, "muted", Tone::secondary);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(6);
    const auto row = [&](const QString& label, QLabel*& value, const QString& name) {
        auto* line = new QWidget(box);
        auto* lineLayout = new QHBoxLayout(line);
        lineLayout->setContentsMargins(0, 0, 0, 0);
        lineLayout->addWidget(summaryLabel(label, line));
        lineLayout->addStretch(1);
        value = new QLabel(line);
        value->setObjectName(name);
        lineLayout->addWidget(value);
        layout->addWidget(line);
        return line;
    };
    row(QStringLiteral("Outstanding"), _outstandingValue,
        QStringLiteral("paymentOutstandingValue"));
    setTextStyle(_outstandingValue, TextStyle::semibold14);
    _discountRow = row(QStringLiteral("Manual discount"), _discountValue,
                       QStringLiteral("paymentDiscountValue"));
    setTextStyle(_discountValue, TextStyle::semibold14, Tone::darkGreen);
    // _refresh hides this row while the discount is 0, so it must keep its space or the payable
    // row would jump.
    keepRoomWhenHidden(_discountRow);
    row(QStringLiteral("Payable now"), _payableValue, QStringLiteral("paymentPayableValue"));
    setTextStyle(_payableValue, TextStyle::black17, Tone::indigo);
    return box;
}

// Creates one equally stretched TapFrame per (value, icon) pair, named prefix plus value, and
// records each as a ChoiceTile in `tiles`. A click only reports its value to `choose`; the tile is
// restyled later, when the controller's changed signal runs _refresh and compares tile values with
// the form.
QWidget* PaymentSheet::_buildChoiceTiles(const QList<std::pair<QString, QString>>& choices,
                                         const QString& namePrefix, QList<ChoiceTile>& tiles,
                                         std::function<void(const QString&)> choose) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    for (const auto& [value, icon] : choices) {
        auto* frame = new TapFrame(row);
        frame->setObjectName(namePrefix + value);
        frame->setCursor(Qt::PointingHandCursor);
        auto* tileLayout = new QVBoxLayout(frame);
        tileLayout->setContentsMargins(8, 10, 8, 10);
        tileLayout->setSpacing(4);
        auto* iconBox = new QLabel(frame);
        iconBox->setAlignment(Qt::AlignCenter);
        iconBox->setFixedHeight(22);
        tileLayout->addWidget(iconBox);
        // "percentage" shows as "Percentage".
        auto* text = new QLabel(value.left(1).toUpper() + value.mid(1), frame);
        text->setAlignment(Qt::AlignCenter);
        tileLayout->addWidget(text);
        layout->addWidget(frame, 1);
        tiles.append(ChoiceTile{value, icon, frame, iconBox, text});
        // Captures `value` by copy, so each tile reports its own value long after the loop has
        // ended.
        connect(frame, &TapFrame::clicked, this, [choose, value] { choose(value); });
    }
    return row;
}

// Selected tiles get the "choiceChosen" tint, a white icon and bold white text; the others get the
// "choice" tint, an indigo icon and semibold primary text. The 20-px icon is rendered at the
// label's device pixel ratio so it stays sharp on high-density screens.
void PaymentSheet::_styleTile(const ChoiceTile& tile, bool selected) {
    setTint(tile.frame, selected ? "choiceChosen" : "choice", Tone::indigo);
    tile.iconLabel->setPixmap(
        AppIcons::pixmap(tile.icon, selected ? ScreenColors::white() : ScreenColors::indigo(), 20,
                         tile.iconLabel->devicePixelRatioF()));
    if (selected) {
        setTextStyle(tile.text, TextStyle::bold13, Tone::white);
    } else {
        setTextStyle(tile.text, TextStyle::semibold13, Tone::primary);
    }
}

// The values "Cash", "Card" and "UPI" serve as the method handed to the controller, the tile text
// and the word in the Confirm button's text.
QWidget* PaymentSheet::_buildMethods() {
    return _buildChoiceTiles({{QStringLiteral("Cash"), QStringLiteral("payments")},
                              {QStringLiteral("Card"), QStringLiteral("credit_card")},
                              {QStringLiteral("UPI"), QStringLiteral("qr_code")}},
                             QStringLiteral("paymentMethod_"), _methodTiles,
                             [this](const QString& method) { _controller->setMethod(method); });
}

QWidget* PaymentSheet::_buildDiscount() {
    auto* section = new QWidget;
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The lower-case values are compared with form.discountType in _refresh, which also tests for
    // exactly "percentage" to pick the placeholder and icon.
    layout->addWidget(
        _buildChoiceTiles({{QStringLiteral("percentage"), QStringLiteral("percent")},
                           {QStringLiteral("fixed"), QStringLiteral("currency_rupee")}},
                          QStringLiteral("discountType_"), _typeTiles,
                          [this](const QString& type) { _controller->setDiscountType(type); }));
    _discountField = new QLineEdit(section);
    _discountField->setObjectName(QStringLiteral("paymentDiscountField"));
    _discountField->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The icon is a child of the field, placed 12,10 inside it; the 26-px left text margin keeps
    // typed digits clear of the 16-px icon.
    _discountIcon = new QLabel(_discountField);
    _discountField->setTextMargins(26, 0, 0, 0);
    _discountIcon->move(12, 10);
    layout->addWidget(_discountField);
    // A blank keeps the line's height while no message shows.
    _discountError = new QLabel(QStringLiteral(" "), section);
    _discountError->setObjectName(QStringLiteral("paymentDiscountError"));
    setTextStyle(_discountError, TextStyle::medium12, Tone::red);
    keepRoomWhenHidden(_discountError);
    layout->addWidget(_discountError);
    connect(_discountField, &QLineEdit::textChanged, this, [this](const QString& text) {
        // A discount that passes through the whole amount hides the tender and shows it again
        // between two keystrokes; the typing must stay in this field meanwhile.
        _typingDiscount = true;
        _controller->setDiscountText(text);
        // The flag works because changed reaches _refresh directly, inside setDiscountText;
        // _refresh reads it to avoid pulling focus to the tender field.
        _typingDiscount = false;
    });
    return section;
}

// Builds the tender and reference pages in one QStackedLayout, whose size follows its largest
// page, with the verdict area below them. Quick chips and Exact only ask the controller for an
// amount; the tendered field shows it when _refresh copies form.tenderedText back.
QWidget* PaymentSheet::_buildTender() {
    auto* section = new QWidget;
    auto* sectionLayout = new QVBoxLayout(section);
    sectionLayout->setContentsMargins(0, 0, 0, 0);
    sectionLayout->setSpacing(8);
    // The tender and the reference take turns in the room of the taller, so that choosing a
    // method moves nothing.
    auto* holder = new QWidget(section);
    _tenderOrReference = new QStackedLayout(holder);
    sectionLayout->addWidget(holder);

    _tenderSection = new QWidget(holder);
    auto* layout = new QVBoxLayout(_tenderSection);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(caption(QStringLiteral("Amount Tendered"), _tenderSection));
    _tenderedField = new QLineEdit(_tenderSection);
    _tenderedField->setObjectName(QStringLiteral("paymentTenderedField"));
    _tenderedField->setPlaceholderText(QStringLiteral("Enter amount given..."));
    _tenderedField->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    layout->addWidget(_tenderedField);
    auto* chipsScroll = new QScrollArea(_tenderSection);
    chipsScroll->setFrameShape(QFrame::NoFrame);
    chipsScroll->setWidgetResizable(true);
    chipsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A fixed 44-px strip with no vertical scrolling: on a narrow sheet the chips scroll sideways
    // instead of wrapping.
    chipsScroll->setFixedHeight(44);
    chipsScroll->setFocusPolicy(Qt::NoFocus); // the chips in it take the keyboard
    chipsScroll->viewport()->setAutoFillBackground(false);
    auto* chips = new QWidget(chipsScroll);
    auto* chipsLayout = new QHBoxLayout(chips);
    chipsLayout->setContentsMargins(0, 2, 0, 2);
    chipsLayout->setSpacing(8);
    // Each chip is non-checkable, so it acts as a one-shot button; its label is the amount
    // formatted with 0 decimals, and its name carries the amount, for example "quickTender_500".
    for (const int amount : {100, 200, 500, 2000}) {
        auto* chip = new ChoiceChip(formatRupees(amount, 0), chips);
        chip->setCheckable(false);
        chip->setObjectName(QStringLiteral("quickTender_%1").arg(amount));
        connect(chip, &ChoiceChip::clicked, this,
                [this, amount] { _controller->chooseQuickAmount(amount); });
        chipsLayout->addWidget(chip);
    }
    auto* exact = new ChoiceChip(QStringLiteral("Exact"), chips);
    exact->setCheckable(false);
    exact->setObjectName(QStringLiteral("quickTenderExact"));
    connect(exact, &ChoiceChip::clicked, this, [this] { _controller->chooseExactAmount(); });
    chipsLayout->addWidget(exact);
    chipsLayout->addStretch(1);
    chipsScroll->setWidget(chips);
    chips->setAutoFillBackground(false);
    layout->addWidget(chipsScroll);
    // Pushes the tender's controls to the top when the reference page is the taller one.
    layout->addStretch(1);
    _tenderOrReference->addWidget(_tenderSection);

    _referenceSection = new QWidget(holder);
    auto* referenceLayout = new QVBoxLayout(_referenceSection);
    referenceLayout->setContentsMargins(0, 0, 0, 0);
    referenceLayout->setSpacing(8);
    referenceLayout->addWidget(
        caption(QStringLiteral("Transaction ID / Ref No."), _referenceSection));
    _referenceField = new QLineEdit(_referenceSection);
    _referenceField->setObjectName(QStringLiteral("paymentReferenceField"));
    _referenceField->setPlaceholderText(QStringLiteral("Optional"));
    referenceLayout->addWidget(_referenceField);
    referenceLayout->addStretch(1);
    _tenderOrReference->addWidget(_referenceSection);

    // Under the fields, above Confirm: the change, or why Confirm was refused, in one room; the
    // title and the figures above stay in view.
    auto* verdict = new QWidget(section);
    // Both the change box and the refusal go in cell 0,0 so they overlap in one space;
    // _showRefusal and _refresh swap which one shows.
    auto* verdictLayout = new QGridLayout(verdict);
    verdictLayout->setContentsMargins(0, 0, 0, 0);
    _changeBox = new QFrame(verdict);
    _changeBox->setObjectName(QStringLiteral("paymentChangeBox"));
    setTint(_changeBox, "result", Tone::green);
    auto* changeLayout = new QHBoxLayout(_changeBox);
    changeLayout->setContentsMargins(14, 10, 14, 10);
    auto* changeLabel = new QLabel(QStringLiteral("Change to Return"), _changeBox);
    setTextStyle(changeLabel, TextStyle::bold14, Tone::darkGreen);
    changeLayout->addWidget(changeLabel);
    changeLayout->addStretch(1);
    _changeValue = new QLabel(_changeBox);
    _changeValue->setObjectName(QStringLiteral("paymentChangeValue"));
    setTextStyle(_changeValue, TextStyle::black17, Tone::darkGreen);
    changeLayout->addWidget(_changeValue);
    keepRoomWhenHidden(_changeBox);
    verdictLayout->addWidget(_changeBox, 0, 0);
    _refusal = new QFrame(verdict);
    _refusal->setObjectName(QStringLiteral("paymentRefusal"));
    setTint(_refusal, "check", Tone::red);
    auto* refusalLayout = new QHBoxLayout(_refusal);
    refusalLayout->setContentsMargins(14, 10, 14, 10);
    _refusalText = new QLabel(_refusal);
    _refusalText->setObjectName(QStringLiteral("paymentRefusalText"));
    // Plain text, so a message is never interpreted as rich-text markup.
    _refusalText->setTextFormat(Qt::PlainText);
    _refusalText->setWordWrap(true);
    setTextStyle(_refusalText, TextStyle::bold14, Tone::red);
    refusalLayout->addWidget(_refusalText);
    // Starts hidden; only _showRefusal shows it, and every _refresh hides it again.
    _refusal->hide();
    verdictLayout->addWidget(_refusal, 0, 0);
    sectionLayout->addWidget(verdict);

    connect(_tenderedField, &QLineEdit::textChanged, this,
            [this](const QString& text) { _controller->setTenderedText(text); });
    connect(_referenceField, &QLineEdit::textChanged, this,
            [this](const QString& text) { _controller->setReferenceText(text); });
    return section;
}

// Puts the message in place of the change box, then scrolls the content area (found by its
// "paymentContent" name) until the refusal is in view.
void PaymentSheet::_showRefusal(const QString& message) {
    _refusalText->setText(message);
    _refusal->show();
    _changeBox->hide();
    if (auto* scroll = findChild<QScrollArea*>(QStringLiteral("paymentContent"))) {
        scroll->ensureWidgetVisible(_refusal, 0, 0);
    }
}

// When the content's vertical bar shows, hides or resizes, the footer's right margin becomes 24
// plus the bar's width, for example 36 with a 12-px bar. isVisibleTo works even while the sheet
// itself is not yet shown. Events are always passed on.
bool PaymentSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _scrollBar && (event->type() == QEvent::Show || event->type() == QEvent::Hide ||
                                  event->type() == QEvent::Resize)) {
        const int bar = _scrollBar->isVisibleTo(this) ? _scrollBar->width() : 0;
        _footer->layout()->setContentsMargins(24, 8, 24 + bar, 16);
    }
    return QWidget::eventFilter(watched, event);
}

// Sums the body's full hint with the handle and footer heights, ignoring the scroll area's
// viewport, so the sheet asks for room for all of its content. The width is the body's.
QSize PaymentSheet::sizeHint() const {
    const QSize body = _body->sizeHint();
    return QSize(body.width(),
                 body.height() + _handle->sizeHint().height() + _footer->sizeHint().height());
}

// Redraws the whole sheet from the controller's current form and figures. It runs at construction
// and after every controller change, including those triggered by typing in this sheet.
void PaymentSheet::_refresh() {
    const PaymentForm& form = _controller->form();
    const PaymentFigures figures = _controller->figures();
    _payablePill->setText(formatRupees(figures.payable));
    _outstandingValue->setText(formatRupees(figures.outstanding));
    // The discount text is still set while the row is hidden, so it is already right when the row
    // reappears.
    _discountRow->setVisible(figures.discount > 0);
    _discountValue->setText(u'-' + formatRupees(figures.discount));
    _payableValue->setText(formatRupees(figures.payable));
    for (const ChoiceTile& tile : _methodTiles) {
        _styleTile(tile, tile.value == form.method);
    }
    for (const ChoiceTile& tile : _typeTiles) {
        _styleTile(tile, tile.value == form.discountType);
    }
    const bool percentage = form.discountType == u"percentage";
    _discountField->setPlaceholderText(percentage ? QStringLiteral("Enter discount percentage")
                                                  : QStringLiteral("Enter discount amount"));
    _discountIcon->setPixmap(
        AppIcons::pixmap(percentage ? QStringLiteral("percent") : QStringLiteral("currency_rupee"),
                         ScreenColors::neutral(), 16, _discountIcon->devicePixelRatioF()));
    // With no error the old message text stays, but the label is hidden; it still keeps its space.
    if (figures.discountError) {
        _discountError->setText(*figures.discountError);
    }
    _discountError->setVisible(figures.discountError.has_value());
    // The texts are the operator's: a chip writes the field only when it differs.
    if (_tenderedField->text() != form.tenderedText) {
        _tenderedField->setText(form.tenderedText);
    }
    // Read before switching pages, so the moment the tender appears can be told apart from it
    // simply staying shown.
    const bool tenderWasShown = _tenderSection->isVisibleTo(this);
    _tenderOrReference->setCurrentWidget(figures.showsTender ? _tenderSection : _referenceSection);
    // The tender takes the keyboard when it appears (the sheet hands its focus on to it when
    // it opens), but never from a discount being typed.
    setFocusProxy(figures.showsTender ? _tenderedField : nullptr);
    if (figures.showsTender && !tenderWasShown && isVisible() && !_typingDiscount) {
        _tenderedField->setFocus();
    }
    // A refusal speaks of the form as it was at Confirm: any edit takes it away.
    _refusal->hide();
    // The change text is set from value_or(0) even when the box is hidden, so the label is never
    // left stale.
    _changeBox->setVisible(figures.change.has_value());
    _changeValue->setText(formatRupees(figures.change.value_or(0)));
    // Confirm shows its busy state and is disabled while the controller is processing.
    const bool busy = _controller->isProcessing();
    _confirmButton->setIdleText(QStringLiteral("Confirm ") + form.method +
                                QStringLiteral(" Payment"));
    _confirmButton->setBusy(busy);
    _confirmButton->setEnabled(!busy);
    // A split while the payment is out could pay the order twice.
    _splitButton->setEnabled(!busy);
    // The sheet follows the sections shown: each layout forgets its size before the sheet asks
    // for its height, or a line just hidden would still count.
    for (QLayout* inner : findChildren<QLayout*>()) {
        inner->invalidate();
    }
    layout()->invalidate();
}

// Hands a guarded pointer to the continuation so it can tell whether the sheet was deleted while
// the controller's task ran. The task returned by _finishPayment is discarded here.
void PaymentSheet::_confirmPayment() {
    _finishPayment(QPointer<PaymentSheet>(this), _controller->confirm());
}

// Waits for the confirm task and returns early when the sheet is gone or the outcome was dropped.
// An invalid form shows the refusal and a failure shows a message on the sheet. A recorded payment
// closes the sheet, emits paid, refreshes through the controller and shows the message on the
// window.
QCoro::Task<> PaymentSheet::_finishPayment(QPointer<PaymentSheet> sheet,
                                           QCoro::Task<PaymentOutcome> running) {
    const PaymentOutcome outcome = co_await std::move(running);
    if (!sheet || outcome.kind == PaymentOutcome::Kind::dropped) {
        co_return;
    }
    switch (outcome.kind) {
    case PaymentOutcome::Kind::invalid:
        sheet->_showRefusal(outcome.message.text);
        break;
    case PaymentOutcome::Kind::failed:
        showScreenMessage(sheet, outcome.message);
        break;
    case PaymentOutcome::Kind::recorded: {
        // The window and container are taken before closing, since the sheet is on its way to
        // deletion and the message must outlive it.
        QPointer<QWidget> window = sheet->window();
        ProviderContainer& container = sheet->_container;
        BottomSheet::closeSheetOf(sheet); // deleted later: the signal still reaches its owner
        Q_EMIT sheet->paid();
        PaymentSheetController::refreshAfterPayment(container);
        // The window may itself have been destroyed while the refresh ran.
        if (window) {
            showScreenMessage(window, outcome.message);
        }
        break;
    }
    // Already returned above; listed so the switch names every outcome kind.
    case PaymentOutcome::Kind::dropped:
        break;
    }
}

// Follows the same pattern as a recorded payment: the window and container are captured before
// closing. The order is still read from the controller afterwards, while the sheet awaits
// deletion.
void PaymentSheet::_openSplit() {
    QPointer<QWidget> window = this->window();
    ProviderContainer* container = &_container;
    BottomSheet::closeSheetOf(this);
    if (!window) {
        return;
    }
    BillSplitSheet* split = BillSplitSheet::open(window, *container, _controller->order());
    // Lets the owner connect to the new split sheet, since this sheet is closing.
    Q_EMIT splitOpened(split);
    // Outlives this sheet: tied to the container only.
    connect(split, &BillSplitSheet::allSharesPaid, container, [container] {
        // Skips the invalidation when the container has been disposed before every share was paid.
        if (!container->isDisposed()) {
            container->invalidate(orderHistoryProvider);
        }
    });
}

// Creates the sheet without a parent and hands it to BottomSheet::open with scroll-controlled
// height. The width is capped at 540 only when `limitWidth` is set and the window is not
// mobile-sized. The sheet is returned so the caller can connect to paid and splitOpened.
PaymentSheet* PaymentSheet::open(QWidget* anchor, ProviderContainer& container, OrderData order,
                                 bool limitWidth) {
    auto* sheet = new PaymentSheet(container, std::move(order));
    BottomSheetOptions options;
    options.scrollControlled = true;
    if (limitWidth && !Responsive::isMobile(windowWidthOf(anchor))) {
        options.maxWidth = 540;
    }
    BottomSheet::open(anchor, sheet, options);
    return sheet;
}
