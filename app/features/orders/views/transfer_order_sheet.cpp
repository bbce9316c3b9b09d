/*
 * Shows a bottom sheet for moving one order to another table, and leaves the choice and the
 * transfer itself to a TransferOrderController it owns. The table grid is rebuilt from
 * tablesProvider whenever that provider changes, into a list of Cell records that mirror the
 * tiles. A tap selects a table through the controller. The controller's changed signal then
 * restyles the cells in place and refreshes the buttons and the merge notice. Confirm starts the
 * controller's transfer as a coroutine; its outcome is handled only if the sheet still exists, and
 * a successful transfer closes the sheet and emits transferred.
 */
#include "features/orders/views/transfer_order_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/utils/responsive.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/clear_layout.h"
#include "core/widgets/screen_ui.h"
#include "core/widgets/widget_style.h"
#include "features/orders/views/order_view_parts.h"
#include "features/pos/providers/menu_provider.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/tile_grid_layout.h"

// Statuses are matched exactly and case-sensitively, so "available" or an empty status gets the
// secondary tone.
Tone TransferOrderSheet::_statusTone(const QString& status) {
    if (status == u"Available") {
        return Tone::materialGreen;
    }
    if (status == u"Occupied") {
        return Tone::materialOrange;
    }
    if (status == u"Reserved") {
        return Tone::materialBlue;
    }
    return Tone::secondary;
}

// Widgets are all built before the first _rebuildGrid at the end, because it calls _refresh, which
// touches the buttons and the merge notice.
TransferOrderSheet::TransferOrderSheet(ProviderContainer& container, qint64 orderId,
                                       RestaurantTable currentTable, QWidget* parent)
    : QWidget(parent)
    , _container(container)
    , _controller(new TransferOrderController(container, orderId, currentTable, this)) {
    setObjectName(QStringLiteral("transferOrderSheet"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 16);
    layout->setSpacing(12);
    layout->addWidget(grabHandle(this));

    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 0, 20, 0);
    header->setSpacing(12);
    header->addWidget(iconLabel(QStringLiteral("swap_horiz"), ScreenColors::indigo(), 28, this));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new QLabel(QStringLiteral("Transfer Order"), this);
    setTextStyle(title, TextStyle::extraBold18);
    titles->addWidget(title);
    auto* from = new QLabel(QStringLiteral("From Table ") + currentTable.tableNumber, this);
    from->setObjectName(QStringLiteral("transferFromTable"));
    setTextStyle(from, TextStyle::regular13, Tone::secondary);
    titles->addWidget(from);
    header->addLayout(titles, 1);
    layout->addLayout(header);

    auto* instruction = new QLabel(QStringLiteral("Select a table to transfer the order to. If "
                                                  "it has an active order, both will be merged."),
                                   this);
    instruction->setWordWrap(true);
    instruction->setContentsMargins(20, 0, 20, 0);
    setTextStyle(instruction, TextStyle::regular13, Tone::secondary);
    layout->addWidget(instruction);
    layout->addWidget(divider(this));

    // There are four pages (loading, error, the no-tables label and the scrolling grid), and
    // _rebuildGrid shows exactly one of them after each rebuild.
    _tableStates = new QStackedWidget(this);
    _tableStates->setContentsMargins(20, 0, 20, 0);
    _loading = loadingState(_tableStates);
    _tableStates->addWidget(_loading);
    _error = errorState(QStringLiteral("transferTablesError"), _tableStates);
    _tableStates->addWidget(_error);
    _empty = new QLabel(QStringLiteral("No tables available for transfer"), _tableStates);
    _empty->setObjectName(QStringLiteral("transferNoTables"));
    _empty->setAlignment(Qt::AlignCenter);
    setTextStyle(_empty, TextStyle::regular14, Tone::secondary);
    _tableStates->addWidget(_empty);
    auto* scroll = plainScroll(_tableStates);
    scroll->setObjectName(QStringLiteral("transferTableScroll"));
    _grid = new QWidget(scroll);
    _grid->setObjectName(QStringLiteral("transferTableGrid"));
    auto* tiles = new TileGridLayout(_grid);
    tiles->setColumnCount(4);
    tiles->setAspectRatio(0.85);
    tiles->setSpacings(10, 10);
    scroll->setWidget(_grid);
    _grid->setAutoFillBackground(false);
    _gridScroll = scroll;
    _tableStates->addWidget(scroll);
    layout->addWidget(_tableStates, 1);

    _mergeNotice = new QFrame(this);
    _mergeNotice->setObjectName(QStringLiteral("transferMergeNotice"));
    setTint(_mergeNotice, "notice", Tone::amber);
    auto* noticeLayout = new QHBoxLayout(_mergeNotice);
    noticeLayout->setContentsMargins(12, 10, 12, 10);
    noticeLayout->setSpacing(10);
    noticeLayout->addWidget(
        iconLabel(QStringLiteral("warning"), ScreenColors::amber(), 22, _mergeNotice), 0,
        Qt::AlignTop);
    auto* noticeTexts = new QVBoxLayout;
    noticeTexts->setSpacing(2);
    auto* noticeTitle = new QLabel(QStringLiteral("Orders will be merged"), _mergeNotice);
    setTextStyle(noticeTitle, TextStyle::bold14);
    noticeTexts->addWidget(noticeTitle);
    _mergeText = new QLabel(_mergeNotice);
    _mergeText->setObjectName(QStringLiteral("transferMergeText"));
    _mergeText->setWordWrap(true);
    setTextStyle(_mergeText, TextStyle::regular12, Tone::secondary);
    noticeTexts->addWidget(_mergeText);
    noticeLayout->addLayout(noticeTexts, 1);
    auto* noticeRow = new QHBoxLayout;
    noticeRow->setContentsMargins(20, 0, 20, 0);
    noticeRow->addWidget(_mergeNotice);
    layout->addLayout(noticeRow);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 0, 20, 0);
    buttons->setSpacing(12);
    _cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    _cancelButton->setObjectName(QStringLiteral("transferCancelButton"));
    _cancelButton->setProperty("variant", QStringLiteral("outlined"));
    buttons->addWidget(_cancelButton, 1);
    // The button starts without text; _refresh, reached through the first _rebuildGrid, gives it
    // the controller's label.
    _transferButton = new BusyButton(QString(), this);
    _transferButton->setObjectName(QStringLiteral("transferConfirmButton"));
    buttons->addWidget(_transferButton, 2);
    layout->addLayout(buttons);

    connect(_cancelButton, &QPushButton::clicked, this,
            [this] { BottomSheet::closeSheetOf(this); });
    connect(_transferButton, &QPushButton::clicked, this, &TransferOrderSheet::_handleTransfer);
    connect(_controller, &TransferOrderController::changed, this, [this] {
        _styleCells(); // in place: the grid keeps its scroll and the pointer its table
        _refresh();
    });
    // Any change of the tables rebuilds the whole grid; the selection lives in the controller, so
    // the new cells pick it up in _styleCells.
    _container.listen(tablesProvider, this, [this](auto&&) { _rebuildGrid(); });
    _rebuildGrid();
}

void TransferOrderSheet::_rebuildGrid() {
    // The layout was set to a TileGridLayout in the constructor, which this cast relies on.
    auto* tiles = static_cast<TileGridLayout*>(_grid->layout());
    // The tiles and their Cell records are dropped together, so _styleCells never walks cells of
    // an earlier list.
    clearLayout(tiles);
    _cells.clear();
    const AsyncValue<QList<RestaurantTable>> tables = _container.read(tablesProvider);
    // The loading and error pages appear only when no list is held yet; a reload or failure with
    // an earlier value keeps the last grid on screen.
    if (tables.isLoading() && !tables.hasValue()) {
        _tableStates->setCurrentWidget(_loading);
    } else if (tables.isError() && !tables.hasValue()) {
        _error->setText(QStringLiteral("Error: ") + tables.errorMessage());
        _tableStates->setCurrentWidget(_error);
    } else {
        // The controller decides which tables can take the order, given the one it stands at; none
        // leaves the empty page shown.
        const QList<RestaurantTable> candidates =
            TransferOrderController::candidates(tables.value(), _controller->currentTable());
        if (candidates.isEmpty()) {
            _tableStates->setCurrentWidget(_empty);
        } else {
            for (const RestaurantTable& table : candidates) {
                // The labels are filled in below; styled starts empty, so the next _styleCells
                // styles every new cell.
                Cell cell{table, new TapFrame(_grid), nullptr, nullptr, nullptr};
                cell.frame->setObjectName(QStringLiteral("transferTable_%1").arg(table.id));
                auto* cellLayout = new QVBoxLayout(cell.frame);
                cellLayout->setContentsMargins(4, 6, 4, 6);
                cellLayout->setSpacing(4);
                cellLayout->addStretch(1);
                cell.number = new QLabel(table.tableNumber, cell.frame);
                cell.number->setAlignment(Qt::AlignCenter);
                cellLayout->addWidget(cell.number);
                cell.status = new QLabel(table.status, cell.frame);
                cell.status->setObjectName(QStringLiteral("transferTableStatus"));
                setTextStyle(cell.status, TextStyle::bold10);
                cell.status->setAlignment(Qt::AlignCenter);
                cellLayout->addWidget(cell.status, 0, Qt::AlignHCenter);
                // A total shows only for an occupied table that reports one; otherwise cell.total
                // stays null, which _styleCells checks before styling it.
                if (table.isOccupied() && table.activeOrderTotal) {
                    cell.total = new QLabel(formatRupees(*table.activeOrderTotal, 0), cell.frame);
                    cell.total->setObjectName(QStringLiteral("transferTableTotal"));
                    cell.total->setAlignment(Qt::AlignCenter);
                    cellLayout->addWidget(cell.total);
                }
                cellLayout->addStretch(1);
                // The table is captured by value, so the tap still selects it after a rebuild has
                // cleared _cells.
                connect(cell.frame, &TapFrame::clicked, this,
                        [this, table] { _controller->select(table); });
                tiles->addWidget(cell.frame);
                // A child added to an already visible parent stays hidden until shown explicitly.
                cell.frame->show();
                _cells.append(cell);
            }
            _styleCells();
            _tableStates->setCurrentWidget(_gridScroll);
        }
    }
    // The controller's state is reflected in the buttons and notice on every page, not only when
    // the grid shows.
    _refresh();
}

void TransferOrderSheet::_styleCells() {
    const std::optional<RestaurantTable>& selected = _controller->selectedTable();
    // With no selection the id is empty, and comparing an empty optional to a cell's id is false,
    // so every cell counts as unselected.
    const std::optional<qint64> selectedId =
        selected ? std::optional<qint64>(selected->id) : std::nullopt;
    for (Cell& cell : _cells) {
        const bool isSelected = selectedId == cell.table.id;
        // Cells whose selection state is unchanged are skipped. For example, moving the choice
        // from table 3 to table 5 restyles only those two cells, and the first pass after a
        // rebuild styles them all.
        if (cell.styled && *cell.styled == isSelected) {
            continue;
        }
        cell.styled = isSelected;
        const Tone status = _statusTone(cell.table.status);
        if (isSelected) {
            setTint(cell.frame, "cellChosen", Tone::indigo);
            setTextStyle(cell.number, TextStyle::extraBold20, Tone::white);
            setTint(cell.status, "tagOnFill", Tone::white);
        } else {
            setTint(cell.frame, "cell", status);
            setTextStyle(cell.number, TextStyle::extraBold20, Tone::primary);
            setTint(cell.status, "tag", status);
        }
        if (cell.total) {
            setTextStyle(cell.total, TextStyle::semibold11,
                         isSelected ? Tone::whiteTranslucent : Tone::materialOrange);
        }
    }
}

void TransferOrderSheet::_refresh() {
    // While a transfer runs, Cancel is disabled and the transfer button shows its busy state.
    const bool busy = _controller->isProcessing();
    _cancelButton->setEnabled(!busy);
    // A lone "&" in a button's text would mark a shortcut key and vanish from the label.
    _transferButton->setIdleText(_controller->mainButtonText().replace(u'&', QStringLiteral("&&")));
    _transferButton->setBusy(busy);
    // Enabling follows canTransfer alone, separately from the busy flag set just above.
    _transferButton->setEnabled(_controller->canTransfer());
    _mergeNotice->setVisible(_controller->mergesOrders());
    _mergeText->setText(_controller->mergeNotice());
}

void TransferOrderSheet::_handleTransfer() {
    // The sheet goes in as a QPointer because it may be closed and deleted before the controller's
    // task finishes; the coroutine runs on without being awaited here.
    _finishTransfer(QPointer<TransferOrderSheet>(this), _controller->_handleTransfer());
}

QCoro::Task<>
TransferOrderSheet::_finishTransfer(QPointer<TransferOrderSheet> sheet,
                                    QCoro::Task<TransferOrderController::Outcome> running) {
    const TransferOrderController::Outcome outcome = co_await std::move(running);
    // An outcome without a message also ends here: nothing is shown, the sheet stays open and
    // transferred is not emitted.
    if (!sheet || !outcome.message) {
        co_return; // closed meanwhile: the answer is ignored
    }
    // The message is shown against the sheet before it closes, whether or not the transfer
    // succeeded.
    showScreenMessage(sheet, *outcome.message);
    if (outcome.transferred) {
        BottomSheet::closeSheetOf(sheet); // deleted later: the signal still reaches its owner
        Q_EMIT sheet->transferred();
    }
}

TransferOrderSheet* TransferOrderSheet::open(QWidget* anchor, ProviderContainer& container,
                                             qint64 orderId, RestaurantTable currentTable) {
    auto* sheet = new TransferOrderSheet(container, orderId, std::move(currentTable));
    BottomSheetOptions options;
    options.heightFactor = 0.7;
    options.scrollControlled = true;
    if (!Responsive::isMobile(windowWidthOf(anchor))) {
        options.maxWidth = 420;
    }
    BottomSheet::open(anchor, sheet, options);
    return sheet;
}
