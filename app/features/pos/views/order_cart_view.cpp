/*
 * Shows the cart panel of the point-of-sale screen, built once either beside the menu (embedded)
 * or inside a bottom sheet. The constructor stacks a pending-sync banner, an editing banner, the
 * dine-in/takeaway toggle, a header, the lines or an empty placeholder, and a footer with totals
 * and the order button. Every provider it listens to triggers _refresh. _refresh rewrites all
 * texts and visibility from the current state and asks the price sync to run. A storing change
 * only refreshes the lines model and the cancel button. The order button hands off to the
 * controller in a detached coroutine that reports its outcome as a screen message.
 */
#include "features/pos/views/order_cart_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/storage/offline_resource_cache.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "core/utils/money.h"
#include "core/utils/responsive.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/screen_ui.h"
#include "core/widgets/segment_group.h"
#include "core/widgets/widget_style.h"
#include "features/pos/controllers/cart_lines_model.h"
#include "features/pos/controllers/menu_price_sync.h"
#include "features/pos/controllers/order_cart_controller.h"
#include "features/pos/controllers/order_cart_logic.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/menu_provider.h"
#include "features/pos/providers/offline_order_queue_provider.h"
#include "features/pos/providers/order_service.h"
#include "features/pos/providers/pricing_quote_provider.h"
#include "features/pos/providers/saved_cart_writer.h"
#include "features/pos/providers/selected_table_provider.h"
#include "features/pos/views/cart_lines_view.h"
#include "features/pos/views/table_selection_view.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/pill.h"

namespace {

// The order types' ids in their segment group.
constexpr int kDineIn = 0;
constexpr int kTakeaway = 1;

// Builds a label–value row and returns it. value must point at a slot for the value label.
// labelOut is filled only when given, so a caller can later rename or restyle a row whose label
// starts empty, as the zone row does.
QWidget* summaryRow(const QString& label, QLabel** value, QWidget* parent,
                    QLabel** labelOut = nullptr) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* name = new QLabel(label, row);
    setTextStyle(name, TextStyle::regular14, Tone::secondary);
    layout->addWidget(name);
    layout->addStretch();
    *value = new QLabel(row);
    setTextStyle(*value, TextStyle::semibold14);
    layout->addWidget(*value);
    if (labelOut) {
        *labelOut = name;
    }
    return row;
}

// Both the view and the button are held as QPointers because a sheet panel can be destroyed while
// the controller works. The shared_ptr keeps the controller alive until handleOrderAction
// finishes. An empty outcome shows no message at all.
QCoro::Task<> runOrderAction(QPointer<OrderCartView> view,
                             std::shared_ptr<OrderCartController> controller, bool embedded,
                             QPointer<QWidget> button) {
    const std::optional<OrderCartController::Outcome> outcome =
        co_await controller->handleOrderAction();
    // The order's own steps are done; only the message needs the panel.
    if (!outcome || !view) {
        co_return;
    }
    // The window is taken before the sheet is closed, so the message goes to the window the panel
    // was shown in.
    QWidget* window = view->window();
    // Only a successful action closes a sheet. A failure leaves the cart open, and the embedded
    // panel never closes anything.
    if (outcome->succeeded && !embedded) {
        BottomSheet::closeSheetOf(view);
    }
    // The bar leaves the button that was pressed in view (a closed sheet's button is hidden).
    showScreenMessage(window, outcome->message, button);
}

} // namespace

OrderCartView::OrderCartView(ProviderContainer& container, bool embedded, QWidget* parent)
    : QFrame(parent), _container(container), _embedded(embedded) {
    setObjectName(QStringLiteral("orderCartView"));
    setAttribute(Qt::WA_StyledBackground);
    // In a sheet the panel has the sheet's rounded top corners; beside the grid, square ones.
    setStyleProperty(this, "embedded", embedded);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Only the sheet version gets a grab handle; the embedded panel sits flush beside the grid.
    if (!embedded) {
        layout->addWidget(grabHandle(this));
    }
    layout->addWidget(_buildPendingBanner());
    layout->addWidget(_buildEditingBanner());
    layout->addWidget(_buildOrderTypeToggle());
    layout->addWidget(_buildHeader());
    layout->addWidget(divider(this));

    // The lines model is parented to the view. It is refilled from the cart's state on every
    // refresh or storing change, never edited directly.
    _linesModel = new CartLinesModel(this);
    _lines = new CartLinesView(_linesModel, this);
    // change is the signed step the lines view asks for. The cart provider applies it, and the
    // resulting cart change comes back through the listener below to redraw.
    connect(_lines, &CartLinesView::stepRequested, this, [this](const QString& id, int change) {
        _container.read(cartProvider)->updateQuantity(id, change);
    });
    connect(_lines, &CartLinesView::removeRequested, this,
            [this](const QString& id) { _container.read(cartProvider)->removeItem(id); });
    layout->addWidget(_lines, 1);

    _emptyCart = new QWidget(this);
    _emptyCart->setObjectName(QStringLiteral("emptyCartPlaceholder"));
    auto* emptyLayout = new QVBoxLayout(_emptyCart);
    emptyLayout->addStretch();
    emptyLayout->addWidget(iconLabel(QStringLiteral("shopping_cart"),
                                     ScreenColors::withAlpha(ScreenColors::neutral(), 0.5), 72,
                                     _emptyCart),
                           0, Qt::AlignHCenter);
    auto* emptyText = new QLabel(QStringLiteral("Your cart is empty"), _emptyCart);
    setTextStyle(emptyText, TextStyle::medium16, Tone::secondary);
    emptyLayout->addWidget(emptyText, 0, Qt::AlignHCenter);
    emptyLayout->addStretch();
    layout->addWidget(_emptyCart, 1);

    layout->addWidget(_buildFooter());

    if (embedded) {
        // Told once, by the panel that stays with the menu; a panel in a sheet comes and goes.
        connect(_container.read(orderCartControllerProvider).get(),
                &OrderCartController::editingEndedElsewhere, this,
                [this](const ScreenMessage& message) { showScreenMessage(window(), message); });
        connect(_container.read(savedCartWriterProvider).get(), &SavedCartWriter::failing, this,
                [this](const QString& why) {
                    showScreenMessage(window(), ScreenMessage{savedCartFailingMessage(why),
                                                              MessageTone::warning});
                });
    }
    // The listened value is ignored; any change in any of these providers re-reads everything in
    // _refresh.
    const auto refresh = [this](auto&&) { _refresh(); };
    _container.listen(cartProvider, this, refresh);
    _container.listen(selectedTableProvider, this, refresh);
    _container.listen(cartZoneAdjustmentPercentProvider, this, refresh);
    _container.listen(cartZoneAdjustmentAmountProvider, this, refresh);
    _container.listen(allMenuItemsProvider, this, refresh);
    _container.listen(pricingQuoteProvider, this, refresh);
    _container.listen(offlinePendingOrderCountProvider, this, refresh);
    _container.listen(orderTypeProvider, this, refresh);
    _container.listen(editingOrderProvider, this, refresh);
    _container.listen(orderCartControllerProvider, this, refresh);
    _container.listen(tableOrderLoadingProvider, this, refresh);
    // Storing flags change per line while edits are written. Only the lines and the cancel button
    // depend on them, so this skips a full refresh.
    connect(_container.read(cartProvider).get(), &CartNotifier::storingChanged, this,
            &OrderCartView::_refreshStoring);
    // Fills every label once, so the panel is correct before any provider changes.
    _refresh();
}

// The banner's visibility and text are set in _refresh from the pending-order count.
QWidget* OrderCartView::_buildPendingBanner() {
    _pendingBanner = new QFrame(this);
    _pendingBanner->setObjectName(QStringLiteral("pendingSyncBanner"));
    const QColor orange = ScreenColors::orange();
    setStyleProperty(_pendingBanner, "banner", QString::fromLatin1(toneName(Tone::orange)));
    auto* layout = new QHBoxLayout(_pendingBanner);
    layout->setContentsMargins(16, 8, 8, 8);
    layout->addWidget(iconLabel(QStringLiteral("cloud_upload"), orange, 18, _pendingBanner));
    _pendingText = new QLabel(_pendingBanner);
    _pendingText->setObjectName(QStringLiteral("pendingSyncText"));
    setTextStyle(_pendingText, TextStyle::semibold13, Tone::orange);
    layout->addWidget(_pendingText, 1);
    auto* sync = new QPushButton(QStringLiteral("Sync now"), _pendingBanner);
    sync->setObjectName(QStringLiteral("syncNowButton"));
    sync->setProperty("variant", QStringLiteral("text"));
    connect(sync, &QPushButton::clicked, this, [this] {
        // Started, not awaited: the count provider tells how it went.
        runDetached(_container.read(offlineOrderSyncServiceProvider)->syncPendingOrders(),
                    "Sync Pending Orders");
    });
    layout->addWidget(sync);
    return _pendingBanner;
}

// The banner appears only while an order is being edited. Its cancel button is disabled by
// _refreshStoring while any line is still being stored.
QWidget* OrderCartView::_buildEditingBanner() {
    _editingBanner = new QFrame(this);
    _editingBanner->setObjectName(QStringLiteral("editingBanner"));
    const QColor accent = ScreenColors::accent();
    setStyleProperty(_editingBanner, "banner", QString::fromLatin1(toneName(Tone::accent)));
    auto* layout = new QHBoxLayout(_editingBanner);
    layout->setContentsMargins(16, 10, 8, 10);
    layout->addWidget(iconLabel(QStringLiteral("edit_note"), accent, 22, _editingBanner));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    _editingTitle = new QLabel(_editingBanner);
    _editingTitle->setObjectName(QStringLiteral("editingTitle"));
    setTextStyle(_editingTitle, TextStyle::bold14, Tone::accent);
    texts->addWidget(_editingTitle);
    auto* subtitle = new QLabel(QStringLiteral("Adding items to existing order"), _editingBanner);
    setTextStyle(subtitle, TextStyle::regular12, Tone::secondary);
    texts->addWidget(subtitle);
    layout->addLayout(texts, 1);
    _cancelEditing = iconButton(QStringLiteral("close"), ScreenColors::red(),
                                QStringLiteral("cancelEditingButton"), _editingBanner);
    connect(_cancelEditing, &QToolButton::clicked, this,
            [this] { _container.read(orderCartControllerProvider)->cancelEditing(); });
    layout->addWidget(_cancelEditing);
    return _editingBanner;
}

// The two buttons join a SegmentGroup under the kDineIn and kTakeaway ids. The shown selection
// always comes from orderTypeProvider through _showOrderType, not from the click alone.
QWidget* OrderCartView::_buildOrderTypeToggle() {
    auto* holder = new QWidget(this);
    auto* outer = new QHBoxLayout(holder);
    outer->setContentsMargins(16, 14, 16, 4);
    auto* track = new QFrame(holder);
    track->setObjectName(QStringLiteral("orderTypeToggle"));
    setStyleProperty(track, "segmentTrack", true);
    auto* layout = new QHBoxLayout(track);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    _dineIn = new QPushButton(OrderCartController::dineIn, track);
    _dineIn->setObjectName(QStringLiteral("dineInButton"));
    _takeaway = new QPushButton(OrderCartController::takeaway, track);
    _takeaway->setObjectName(QStringLiteral("takeawayButton"));
    _orderTypes = new SegmentGroup(this);
    for (QPushButton* b : {_dineIn, _takeaway}) {
        b->setIcon(checkableIcon(b == _dineIn ? QStringLiteral("restaurant")
                                              : QStringLiteral("takeout_dining"),
                                 Qt::white, ScreenColors::neutral(), 18));
        setSegmentLook(b, SegmentLook::track);
        layout->addWidget(b, 1);
    }
    _orderTypes->add(_dineIn, kDineIn);
    _orderTypes->add(_takeaway, kTakeaway);
    connect(_orderTypes, &SegmentGroup::chosen, this, [this](int id) {
        // Any id other than kDineIn is taken as takeaway.
        _container.read(orderCartControllerProvider)
            ->setOrderType(id == kDineIn ? OrderCartController::dineIn
                                         : OrderCartController::takeaway);
        _showOrderType(); // the state's type, whatever the click left checked
    });
    outer->addWidget(track);
    return holder;
}

// The table row is filled by _refresh. Its text, link and pill change with the order type and the
// selected table.
QWidget* OrderCartView::_buildHeader() {
    auto* header = new QWidget(this);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(16, 10, 16, 12);
    auto* left = new QVBoxLayout;
    left->setSpacing(4);
    left->addWidget(styledLabel(QStringLiteral("Current Order"), "titleLarge", header));
    auto* tableRow = new QHBoxLayout;
    tableRow->setSpacing(6);
    _tableLabel = new QLabel(header);
    _tableLabel->setObjectName(QStringLiteral("tableRowLabel"));
    tableRow->addWidget(_tableLabel);
    _tableLink = new QPushButton(header);
    _tableLink->setObjectName(QStringLiteral("changeTableButton"));
    _tableLink->setCursor(Qt::PointingHandCursor);
    _tableLink->setFlat(true);
    _tableLink->setProperty("variant", QStringLiteral("link"));
    setTextStyle(_tableLink, TextStyle::semibold13);
    setTextTone(_tableLink, Tone::accent);
    // Both "(Assign)" and "(Change)" open the same table selection sheet.
    connect(_tableLink, &QPushButton::clicked, this, &OrderCartView::_showSelectTableSheet);
    tableRow->addWidget(_tableLink);
    _zonePill = new Pill(QString(), ScreenColors::orange(), Pill::Style::tinted, header);
    _zonePill->setObjectName(QStringLiteral("zonePill"));
    _zonePill->setTintOpacity(0.12, 0.3);
    tableRow->addWidget(_zonePill);
    tableRow->addStretch();
    left->addLayout(tableRow);
    layout->addLayout(left, 1);
    _lineCount = new QLabel(header);
    _lineCount->setObjectName(QStringLiteral("lineCountLabel"));
    setTextStyle(_lineCount, TextStyle::semibold13, Tone::secondary);
    layout->addWidget(_lineCount, 0, Qt::AlignTop);
    return header;
}

// Each summary row starts without content; _refreshFooter fills the values and hides the discount,
// tax, zone and calculating rows when they don't apply.
QWidget* OrderCartView::_buildFooter() {
    auto* footer = new QFrame(this);
    footer->setObjectName(QStringLiteral("cartFooter"));
    setStyleProperty(footer, "edge", QStringLiteral("top"));
    auto* layout = new QVBoxLayout(footer);
    layout->setContentsMargins(16, 14, 16, 16);
    layout->setSpacing(8);
    layout->addWidget(summaryRow(QStringLiteral("Subtotal"), &_subtotal, footer));
    _subtotal->setObjectName(QStringLiteral("subtotalValue"));
    _discountRow = summaryRow(QStringLiteral("Discount"), &_discount, footer);
    _discount->setObjectName(QStringLiteral("discountValue"));
    setTextStyle(_discount, TextStyle::semibold14, Tone::green);
    layout->addWidget(_discountRow);
    _taxRow = summaryRow(QStringLiteral("Tax"), &_tax, footer);
    _tax->setObjectName(QStringLiteral("taxValue"));
    layout->addWidget(_taxRow);
    _taxNotice = new ElidedLabel(QString(), footer);
    _taxNotice->setObjectName(QStringLiteral("taxOutOfRangeNotice"));
    _taxNotice->setMaximumLines(2);
    setTextStyle(_taxNotice, TextStyle::medium12, Tone::red);
    layout->addWidget(_taxNotice);
    // The zone row's label is left empty here because its text comes from zonePricingRow on each
    // refresh.
    _zoneRow = summaryRow(QString(), &_zoneValue, footer, &_zoneLabel);
    _zoneRow->setObjectName(QStringLiteral("zonePricingRow"));
    _zoneLabel->setObjectName(QStringLiteral("zonePricingLabel"));
    _zoneValue->setObjectName(QStringLiteral("zonePricingValue"));
    layout->addWidget(_zoneRow);

    _calculatingRow = new QWidget(footer);
    _calculatingRow->setObjectName(QStringLiteral("calculatingPricingRow"));
    auto* calculating = new QHBoxLayout(_calculatingRow);
    calculating->setContentsMargins(0, 0, 0, 0);
    calculating->addWidget(
        iconLabel(QStringLiteral("hourglass_empty"), ScreenColors::neutral(), 14, _calculatingRow));
    auto* calculatingText = new QLabel(QStringLiteral("Calculating pricing..."), _calculatingRow);
    setTextStyle(calculatingText, TextStyle::regular12, Tone::secondary);
    calculating->addWidget(calculatingText);
    calculating->addStretch();
    layout->addWidget(_calculatingRow);

    layout->addWidget(divider(footer));
    auto* totalRow = new QHBoxLayout;
    auto* totalLabel = new QLabel(QStringLiteral("Total Amount"), footer);
    setTextStyle(totalLabel, TextStyle::bold16);
    totalRow->addWidget(totalLabel);
    totalRow->addStretch();
    _total = new QLabel(footer);
    _total->setObjectName(QStringLiteral("totalValue"));
    setTextStyle(_total, TextStyle::extraBold26, Tone::accent);
    totalRow->addWidget(_total);
    layout->addLayout(totalRow);

    // BusyButton swaps its idle text and icon for a spinner and busy text. _refreshFooter decides
    // which text each state shows.
    _actionButton = new BusyButton(QString(), footer, 20, Qt::white);
    _actionButton->setObjectName(QStringLiteral("placeOrderButton"));
    setTextStyle(_actionButton, TextStyle::bold16);
    setStyleProperty(_actionButton, "radius", QStringLiteral("14"));
    setButtonHeight(_actionButton, 58);
    connect(_actionButton, &QPushButton::clicked, this, &OrderCartView::_handleOrderAction);
    _actionButton->setBusyText(QStringLiteral("Processing..."), TextStyle::bold16, Tone::white);
    _actionButton->busyLabel()->setObjectName(QStringLiteral("processingLabel"));
    layout->addSpacing(4);
    layout->addWidget(_actionButton);
    return footer;
}

// Reads each provider afresh on every call, so no state is cached between refreshes other than the
// shown tones and icon.
void OrderCartView::_refresh() {
    ProviderContainer& c = _container;
    const QList<CartItem> lines = c.read(cartProvider)->state();
    const std::optional<RestaurantTable> table = c.read(selectedTableProvider);
    const std::optional<OrderData> editing = c.read(editingOrderProvider);
    const QString orderType = c.read(orderTypeProvider);

    // The banner shows only when the count has loaded with no error and pendingSyncBannerText
    // gives text. While loading or failed, the banner is hidden rather than showing a stale count.
    const AsyncValue<int> pending = c.read(offlinePendingOrderCountProvider);
    const std::optional<QString> pendingText =
        pending.hasValue() && !pending.isLoading() && !pending.hasError()
            ? pendingSyncBannerText(pending.value())
            : std::nullopt;
    _pendingBanner->setVisible(pendingText.has_value());
    _pendingText->setText(pendingText.value_or(QString()));

    _editingBanner->setVisible(editing.has_value());
    if (editing) {
        _editingTitle->setText(QStringLiteral("Editing Order #%1").arg(editing->id));
    }

    _showOrderType();

    // Takeaway is checked first, so a selected table is ignored for takeaway orders. Without a
    // table, dine-in asks for one with the "(Assign)" link.
    TableRowTone tone = TableRowTone::table;
    if (orderType == OrderCartController::takeaway) {
        tone = TableRowTone::takeaway;
        _tableLabel->setText(QStringLiteral("No table needed for takeaway"));
        _tableLink->hide();
    } else if (!table) {
        tone = TableRowTone::missing;
        _tableLabel->setText(QStringLiteral("No Table Selected ⚠️"));
        _tableLink->setText(QStringLiteral("(Assign)"));
        _tableLink->show();
    } else {
        _tableLabel->setText(QStringLiteral("Table ") + table->tableNumber);
        _tableLink->setText(QStringLiteral("(Change)"));
        _tableLink->show();
    }
    // Restyling happens only when the tone changes, so a refresh that keeps the same kind of table
    // row does not reapply the style.
    if (tone != _tableRowTone) {
        _tableRowTone = tone;
        switch (tone) {
        case TableRowTone::takeaway:
            setTextStyle(_tableLabel, TextStyle::medium13, Tone::secondary);
            break;
        case TableRowTone::missing:
            setTextStyle(_tableLabel, TextStyle::bold13, Tone::red);
            break;
        case TableRowTone::table:
        case TableRowTone::none:
            setTextStyle(_tableLabel, TextStyle::bold13, Tone::accent);
            break;
        }
    }
    // Takeaway never shows the zone pill, even when a table and a zone adjustment remain selected.
    const std::optional<QString> zonePill =
        orderType == OrderCartController::takeaway
            ? std::nullopt
            : zoneAdjustmentPillText(table, c.read(cartZoneAdjustmentAmountProvider));
    _zonePill->setVisible(zonePill.has_value());
    _zonePill->setText(zonePill.value_or(QString()));
    _lineCount->setText(cartLinesLabel(lines.size()));

    _refreshLines();
    _refreshFooter();
    // Each refresh asks for a price sync; the repeated requests are handed to scheduleSync.
    _container.read(menuPriceSyncProvider)->scheduleSync();
}

// An order type matching neither constant maps to −1, which no segment carries.
void OrderCartView::_showOrderType() {
    const QString orderType = _container.read(orderTypeProvider);
    _orderTypes->setCurrent(orderType == OrderCartController::dineIn     ? kDineIn
                            : orderType == OrderCartController::takeaway ? kTakeaway
                                                                         : -1);
}

// Exactly one of the lines list and the empty placeholder is visible at a time.
void OrderCartView::_refreshLines() {
    _refreshStoring();
    const bool empty = _container.read(cartProvider)->state().isEmpty();
    _lines->setVisible(!empty);
    _emptyCart->setVisible(empty);
}

// Also called directly on storingChanged. It refills the model, so each line shows its storing
// state, and it gates the cancel button.
void OrderCartView::_refreshStoring() {
    const QList<CartItem>& lines = _container.read(cartProvider)->state();
    _linesModel->setLines(lines);
    // An edit on its way to the file can no longer be dropped.
    _cancelEditing->setEnabled(!anyStoring(lines));
}

// Figures come from cartFooterFigures combining the pricing quote with the lines. The refresh only
// decides which rows show and how they read.
void OrderCartView::_refreshFooter() {
    ProviderContainer& c = _container;
    const QList<CartItem> lines = c.read(cartProvider)->state();
    const CartFooterFigures figures = cartFooterFigures(c.read(pricingQuoteProvider), lines);
    _subtotal->setText(formatRupees(figures.subtotal));
    // The discount row appears only for a positive discount. The tax row also appears at zero tax
    // when the tax is out of range, and then the red notice explains it.
    _discountRow->setVisible(figures.discount > 0);
    _discount->setText(QStringLiteral("-") + formatRupees(figures.discount));
    _taxRow->setVisible(figures.tax > 0 || figures.taxOutOfRange);
    _tax->setText(cartTaxText(figures));
    const std::optional<QString> notice = taxOutOfRangeNotice(figures);
    _taxNotice->setFullText(notice.value_or(QString()));
    _taxNotice->setVisible(notice.has_value());
    const std::optional<ZonePricingRow> zone =
        zonePricingRow(c.read(selectedTableProvider), c.read(cartZoneAdjustmentPercentProvider),
                       c.read(cartZoneAdjustmentAmountProvider));
    _zoneRow->setVisible(zone.has_value());
    if (zone) {
        _zoneLabel->setText(zone->label);
        _zoneValue->setText(zone->value);
        // The zone value turns orange for an increase and green otherwise. It is restyled only
        // when that direction flips.
        if (zone->increase != _shownZoneIncrease) {
            _shownZoneIncrease = zone->increase;
            setTextStyle(_zoneValue, TextStyle::semibold14,
                         zone->increase ? Tone::orange : Tone::green);
        }
    }
    _calculatingRow->setVisible(figures.calculating);
    _total->setText(cartTotalText(figures));

    const bool processing = c.read(orderCartControllerProvider)->isProcessing();
    // The table's order is being read to edit it: it cannot be placed twice meanwhile.
    const bool loading = c.read(tableOrderLoadingProvider).has_value();
    const bool editing = c.read(editingOrderProvider).has_value();
    // The spinner and its label stand in for the text; the button keeps the same name.
    _actionButton->setBusy(processing || loading);
    // Processing takes precedence over loading for the busy text. The accessible name follows the
    // visible busy text and is cleared again when idle.
    if (processing || loading) {
        const QString busyText =
            processing ? QStringLiteral("Processing...") : QStringLiteral("Loading order...");
        _actionButton->setBusyText(busyText, TextStyle::bold16, Tone::white);
        _actionButton->setAccessibleName(busyText);
    } else {
        _actionButton->setAccessibleName(QString());
        _actionButton->setIdleText(editing ? QStringLiteral("Update Order")
                                           : QStringLiteral("Place Order"));
        // The idle icon is set on the first idle refresh, when the button has none, and again only
        // when editing starts or ends.
        if (_actionButton->icon().isNull() || editing != _shownEditingIcon) {
            _shownEditingIcon = editing;
            _actionButton->setIdleIcon(AppIcons::icon(
                editing ? QStringLiteral("sync") : QStringLiteral("check_circle"), Qt::white, 20));
        }
    }
    // Placing needs at least one line and no order being processed or loaded, so a double press
    // cannot start a second action.
    _actionButton->setEnabled(!lines.isEmpty() && !processing && !loading);
}

// Not awaited: runOrderAction runs on its own and reports its outcome through a screen message.
void OrderCartView::_handleOrderAction() {
    runOrderAction(QPointer<OrderCartView>(this), _container.read(orderCartControllerProvider),
                   _embedded, QPointer<QWidget>(_actionButton));
}

void OrderCartView::_showSelectTableSheet() {
    showSelectTableSheet(this, _container);
}

// Builds a parentless sheet widget with a handle, a heading and a table selection view, and hands
// it to BottomSheet::open anchored on context. The built sheet is returned to the caller.
QWidget* showSelectTableSheet(QWidget* context, ProviderContainer& container) {
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("selectTableSheet"));
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(grabHandle(sheet));
    auto* heading = styledLabel(QStringLiteral("Select Table"), "titleLarge", sheet);
    heading->setContentsMargins(20, 0, 20, 8);
    layout->addWidget(heading);
    layout->addWidget(new TableSelectionView(container, true, sheet), 1);
    BottomSheetOptions options;
    // On a window wider than the mobile layout, the sheet is capped at 540 pixels wide; on mobile
    // it takes the full width. Either way it opens at 70 % of the height.
    if (!Responsive::isMobile(windowWidthOf(context))) {
        options.maxWidth = 540;
    }
    options.heightFactor = 0.7;
    options.scrollControlled = true;
    BottomSheet::open(context, sheet, options);
    return sheet;
}
