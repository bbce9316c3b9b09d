/*
 * Shows the inventory page: a title bar with an add button over a stack that switches between a
 * loading state, a retry state and a scrolling list. The list holds three figure tiles, computed
 * from the ingredients by inventoryStats, above one card per ingredient. Each card's buttons open
 * the restock dialog, the edit dialog or a delete prompt. Every change of ingredientsProvider
 * calls _refresh, which picks the stack page and rebuilds tiles and cards only when the list
 * differs from the one shown. Resizing and showing recompute how many tiles share a row.
 */
#include "features/admin/views/inventory_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/widgets/card_parts.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/entrance_animation.h"
#include "core/widgets/figure_label.h"
#include "core/widgets/menu_entries.h"
#include "core/widgets/page_refresh_shortcut.h"
#include "core/widgets/page_title_bar.h"
#include "core/widgets/retry_state.h"
#include "core/widgets/screen_ui.h"
#include "core/widgets/widget_style.h"
#include "features/admin/controllers/inventory_controller.h"
#include "features/admin/providers/inventory_provider.h"
#include "features/admin/views/inventory_dialogs.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/tile_grid_layout.h"

namespace {
// At least 160; below 200 the caption "Inventory Value" no longer fits beside its icon.
constexpr int kStatMinWidth = 200;
// Used as the page margins, as the spacing between tiles and between rows, and as the gap term in
// the tile column count.
constexpr int kGap = 16;
// The accent of the Inventory Value tile's icon.
const QColor kEmerald(0x10, 0xB9, 0x81);

} // namespace

QString InventoryView::iconName() {
    return QStringLiteral("inventory_2");
}

InventoryView::InventoryView(ProviderContainer& container, QWidget* parent)
    : QFrame(parent), _container(container) {
    setObjectName(QStringLiteral("inventoryView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* title = new PageTitleBar(QStringLiteral("Inventory"), this);
    QToolButton* add =
        title->addAddButton(QStringLiteral("addIngredientButton"), QStringLiteral("Add"));
    connect(add, &QToolButton::clicked, this, [this] { _showIngredientDialog(); });
    layout->addWidget(title);

    _states = new QStackedWidget(this);
    _loading = loadingState(_states);
    _states->addWidget(_loading);
    // Retrying and the refresh shortcut both invalidate ingredientsProvider, whose change then
    // reaches _refresh through the listener below.
    _error = retryState(
        QStringLiteral("inventoryError"), QStringLiteral("Failed to load inventory"),
        [this] { _container.invalidate(ingredientsProvider); }, _states);
    _states->addWidget(_error);

    _scroll = plainScroll(_states);
    _scroll->setObjectName(QStringLiteral("inventoryList"));
    auto* content = new QWidget(_scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kGap, kGap, kGap, kGap);
    column->setSpacing(kGap);
    _stats = new QWidget(content);
    _statTiles = new TileGridLayout(_stats);
    _statTiles->setContentsMargins(0, 0, 0, 0);
    _statTiles->setSpacings(kGap, kGap);
    _statTiles->setTileHeight(112);
    column->addWidget(_stats);
    _list = new QVBoxLayout;
    _list->setSpacing(12);
    column->addLayout(_list);
    column->addStretch(1);
    _scroll->setWidget(content);
    content->setAutoFillBackground(false); // after setWidget, which turns it on
    _states->addWidget(_scroll);
    layout->addWidget(_states, 1);

    addPageRefreshShortcut(this, [this] { _container.invalidate(ingredientsProvider); });

    // The listener covers later changes, while the direct call sets the first page from the state
    // the provider holds now.
    _container.listen(ingredientsProvider, this, [this](auto&&) { _refresh(); });
    _refresh();
}

void InventoryView::resizeEvent(QResizeEvent* event) {
    // The base handler runs first; the column count then follows the viewport's new width.
    QFrame::resizeEvent(event);
    _applyWidth();
}

void InventoryView::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    focusShownPage(this);
    _applyWidth();
}

void InventoryView::_applyWidth() {
    // The three figures stand side by side while each can be at least kStatMinWidth wide.
    const int room = _scroll->viewport()->width() - 2 * kGap;
    // Worked: a 700 px viewport leaves room 668, and (668 + 16) / 216 gives 3 columns, since three
    // 200 px tiles and two gaps need 632. At 500 px, 484 / 216 gives 2. At 200 px the quotient is
    // 0, and the clamp makes it 1.
    _statTiles->setColumnCount(std::clamp((room + kGap) / (kStatMinWidth + kGap), 1, 3));
}

void InventoryView::_refresh() {
    const AsyncValue<QList<Ingredient>> state = _container.read(ingredientsProvider);
    // A failed re-read shows the failure, not the list it could not renew.
    if (state.isError() || !state.hasValue()) {
        // An error picks the retry state; no value yet picks loading.
        _states->setCurrentWidget(state.isError() ? _error : _loading);
        return;
    }
    const QList<Ingredient>& ingredients = state.value();
    _states->setCurrentWidget(_scroll);
    // An unchanged list is not rebuilt, so a reload that returns the same ingredients neither
    // flickers nor replays the entrance; this relies on Ingredient's equality.
    if (_hasShown && ingredients == _shown) {
        return;
    }
    // Only the first list built plays the staggered entrance; later rebuilds appear at once.
    const bool firstShow = !_hasShown;
    _hasShown = true;
    _shown = ingredients;

    // The tiles are rebuilt from scratch each time, with their figures taken from inventoryStats
    // over the whole list.
    clearLayout(_statTiles);
    const InventoryStats stats = inventoryStats(ingredients);
    // Low Stock reads green at zero and red at one or more, in both the icon accent and the value
    // tone.
    const bool noneLow = stats.lowStock == 0;
    const QColor lowColor = noneLow ? ScreenColors::green() : ScreenColors::red();
    for (QWidget* card :
         {_statCard(QStringLiteral("TotalItems"), QStringLiteral("Total Items"),
                    QString::number(stats.totalItems), iconName(), ScreenColors::indigo(),
                    Tone::primary),
          _statCard(QStringLiteral("LowStock"), QStringLiteral("Low Stock"),
                    QString::number(stats.lowStock), QStringLiteral("warning_amber"), lowColor,
                    noneLow ? Tone::green : Tone::red),
          _statCard(QStringLiteral("InventoryValue"), QStringLiteral("Inventory Value"),
                    inventoryValueText(stats.inventoryValue), QStringLiteral("currency_rupee"),
                    kEmerald, Tone::primary)}) {
        // Each tile is shown at once, as the cards below are.
        _statTiles->addWidget(card);
        card->show();
    }

    clearLayout(_list);
    // The placeholder takes the place of cards; the loop below then adds nothing for an empty
    // list.
    if (ingredients.isEmpty()) {
        auto* empty = new QWidget;
        empty->setObjectName(QStringLiteral("inventoryEmpty"));
        auto* emptyLayout = new QVBoxLayout(empty);
        emptyLayout->setContentsMargins(0, 48, 0, 0);
        emptyLayout->addWidget(
            iconLabel(iconName(), ScreenColors::withAlpha(ScreenColors::neutral(), 0.6), 64, empty),
            0, Qt::AlignHCenter);
        auto* text = new QLabel(QStringLiteral("No ingredients yet"), empty);
        setTextStyle(text, TextStyle::semibold15, Tone::secondary);
        emptyLayout->addWidget(text, 0, Qt::AlignHCenter);
        _list->addWidget(empty);
        empty->show();
    }
    // index advances only on the first show, giving each card its place in the stagger.
    int index = 0;
    for (const Ingredient& ingredient : ingredients) {
        QWidget* card = _ingredientCard(ingredient);
        _list->addWidget(card);
        card->show(); // at once, not on the layout's later pass
        if (firstShow) {
            playStaggeredEntrance(card, index++);
        }
    }
    // The column count is recomputed after every rebuild against the current viewport width.
    _applyWidth();
}

// Each tile is parented to _stats and named "stat" plus the key, e.g. "statLowStock". The
// stretches above and below centre the figure and caption vertically beside the icon.
QWidget* InventoryView::_statCard(const QString& key, const QString& label, const QString& value,
                                  const QString& icon, const QColor& accent, Tone valueTone) {
    auto* card = new QFrame(_stats);
    card->setObjectName(QStringLiteral("stat") + key);
    setCardStyle(card, CardStyle::tile);
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(14);
    layout->addWidget(tintedIconTile(icon, accent, card), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* valueLabel = new FigureLabel(value, card);
    valueLabel->setObjectName(QStringLiteral("statValue"));
    setTextStyle(valueLabel, TextStyle::extraBold26, valueTone);
    auto* caption = new QLabel(label, card);
    caption->setObjectName(QStringLiteral("statLabel"));
    setTextStyle(caption, TextStyle::bold12, Tone::secondary);
    texts->addStretch(1);
    texts->addWidget(valueLabel);
    texts->addWidget(caption);
    texts->addStretch(1);
    layout->addLayout(texts, 1);
    return card;
}

QWidget* InventoryView::_ingredientCard(const Ingredient& ingredient) {
    // A low-stock card gets a lowStock property, a red tone, a warning icon in place of the
    // inventory one, and a bolder red stock line.
    const bool low = ingredient.isLowStock();
    auto* card = new QFrame;
    // Names carry the ingredient id, e.g. "ingredientCard_42", "restockButton_42" and
    // "ingredientMenu_42".
    const QString name = QStringLiteral("ingredientCard_%1").arg(ingredient.id);
    card->setObjectName(name);
    card->setProperty("lowStock", low);
    setCardStyle(card, CardStyle::tileSmall);
    if (low) {
        setTone(card, Tone::materialRed200);
    }
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 8, 12);
    row->setSpacing(14);
    row->addWidget(low ? tintedIconTile(QStringLiteral("warning_amber"), ScreenColors::red(), card)
                       : tintedIconTile(iconName(), ScreenColors::indigo(), card));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new ElidedLabel(ingredient.name, card);
    title->setObjectName(QStringLiteral("ingredientName"));
    setTextStyle(title, TextStyle::bold15);
    // Elided, so a figure kept from before stock was bounded leaves the card's buttons in view.
    auto* stock = new ElidedLabel(ingredientStockLine(ingredient), card);
    stock->setObjectName(QStringLiteral("ingredientStock"));
    setTextStyle(stock, low ? TextStyle::semibold13 : TextStyle::regular13,
                 low ? Tone::red : Tone::secondary);
    texts->addWidget(title);
    texts->addWidget(stock);
    row->addLayout(texts, 1);

    QToolButton* restock =
        iconButton(QStringLiteral("add_circle"), ScreenColors::green(),
                   QStringLiteral("restockButton_%1").arg(ingredient.id), card, 24);
    restock->setToolTip(QStringLiteral("Restock"));
    // The lambdas capture a copy of the ingredient, so a dialog opened from this card works on the
    // values the card was built from.
    connect(restock, &QToolButton::clicked, this,
            [this, ingredient] { _showRestockDialog(ingredient); });
    row->addWidget(restock);

    QToolButton* more = iconButton(QStringLiteral("more_vert"), AppTheme::textSecondary(),
                                   QStringLiteral("ingredientMenu_%1").arg(ingredient.id), card);
    // Instant popup opens the menu on the first press of the button.
    more->setPopupMode(QToolButton::InstantPopup);
    setStyleProperty(more, "menuIndicator", QStringLiteral("none"));
    // The menu is parented to the button, so it is deleted with its card when the list is rebuilt.
    auto* menu = new QMenu(more);
    QAction* edit =
        menu->addAction(AppIcons::icon(QStringLiteral("edit"), AppTheme::textPrimary(), 18),
                        QStringLiteral("Edit"));
    edit->setObjectName(QStringLiteral("edit"));
    QAction* remove = addDeleteEntry(menu, QStringLiteral("delete"));
    connect(edit, &QAction::triggered, this,
            [this, ingredient] { _showIngredientDialog(ingredient); });
    connect(remove, &QAction::triggered, this, [this, ingredient] { _confirmDelete(ingredient); });
    more->setMenu(menu);
    row->addWidget(more);
    return card;
}

void InventoryView::_showIngredientDialog(const std::optional<Ingredient>& existing) {
    // With an ingredient, the dialog edits that ingredient's values; without one, it starts from
    // IngredientForm::forNew().
    auto* dialog = new IngredientDialog(
        _container, existing ? IngredientForm::forEdit(*existing) : IngredientForm::forNew(), this);
    dialog->openOver(this, IngredientDialog::maxWidth);
}

void InventoryView::_showRestockDialog(const Ingredient& ingredient) {
    auto* dialog = new RestockDialog(_container, ingredient, this);
    dialog->openOver(this, RestockDialog::maxWidth);
}

void InventoryView::_confirmDelete(const Ingredient& ingredient) {
    // Only the id is kept for the confirmed lambda, so the deletion does not depend on the
    // ingredient object.
    const qint64 id = ingredient.id;
    auto* prompt = confirmDeletion(this, QStringLiteral("deleteIngredientDialog"),
                                   QStringLiteral("Delete Ingredient"),
                                   QStringLiteral("Remove \"%1\"?"), ingredient.name, 448);
    connect(prompt, &DeletionPrompt::confirmed, this, [this, id] { _delete(id); });
}

QCoro::Task<> InventoryView::_delete(qint64 ingredientId) {
    // The view may be destroyed while the deletion is awaited, so self is checked before the view
    // is used again.
    QPointer<InventoryView> self(this);
    const InventoryOutcome outcome = co_await deleteIngredient(_container, ingredientId);
    // Shown only while the page is still on screen.
    if (outcome.status == InventoryOutcome::Status::failed && self && self->isVisible()) {
        showInventoryFailure(self, outcome.message);
    }
}
