#include "features/pos/providers/cart_provider.h"

#include <algorithm>
#include <cmath>

#include "core/utils/app_parser.h"
#include "core/utils/json_parse_error.h"
#include "features/pos/providers/selected_table_provider.h"
#include "features/pos/providers/table_cart_drafts_provider.h"

namespace {

constexpr int kMaxLineQuantity = 99;
constexpr double kPriceTolerance = 0.001;

bool samePrice(double a, double b) {
    return std::abs(a - b) < kPriceTolerance;
}

double addonTotal(const QList<CartAddon>& addons) {
    double total = 0;
    for (const CartAddon& addon : addons) {
        total += addon.price * addon.quantity;
    }
    return total;
}

int highestRound(const OrderData& order) {
    int highest = 0;
    for (const OrderItemData& item : order.items) {
        highest = std::max(highest, item.round);
    }
    return highest;
}

// The edit lock of an order's lines, read from the order once: asking per line would walk the
// whole order for its latest round at every line.
class OrderEditLock {
public:
    explicit OrderEditLock(const OrderData& order) {
        const QString status = order.status.trimmed().toLower();
        _all = status == u"served" || status == u"completed" || status == u"cancelled";
        if (status == u"pending" || status == u"preparing") {
            _latest = highestRound(order);
        }
    }
    bool locks(const OrderItemData& item) const {
        return _all || (_latest >= 1 && item.round < _latest);
    }

private:
    bool _all = false;
    int _latest = 0; // 0: no round is behind
};

} // namespace

// Add-on entries of stored orders come from several writers; a missing field must not keep an
// order from loading, so each is read leniently.
CartAddon cartAddonFromOrderEntry(const QJsonObject& entry) {
    const QJsonValue perUnit = entry.value(QLatin1String("quantity_per_unit"));
    return CartAddon{AppParser::toInt(entry.value(QLatin1String("id"))),
                     json_read::looseText(entry.value(QLatin1String("name"))).value_or(QString()),
                     AppParser::toDouble(entry.value(QLatin1String("price"))),
                     perUnit.isNull() || perUnit.isUndefined() ? 1
                                                               : json_read::lenientInt(perUnit)};
}

namespace {

// The variation of `item` that a line's variation stands for: by id when the line has one,
// else (a variation without an id) by name among the variations without an id.
const MenuItemVariation* matchingVariation(const MenuItem& item, const CartItem& line) {
    for (const MenuItemVariation& v : item.variations) {
        if (line.variationId ? v.id == line.variationId
                             : (line.variationName && !v.id && v.name == *line.variationName)) {
            return &v;
        }
    }
    return nullptr;
}

const AddonItem* menuAddon(const MenuItem& item, qint64 id) {
    const auto match = std::find_if(item.addons.begin(), item.addons.end(),
                                    [id](const AddonItem& a) { return a.id == id; });
    return match == item.addons.end() ? nullptr : &*match;
}

// A line's prices from its menu item: the variation's price when the line's variation is found
// there, else the item's; each add-on from the item's add-on of the same id.
struct MenuPrices {
    const MenuItem* item = nullptr;
    double base = 0;
    double unit = 0;
    bool addonsMove = false; // an add-on's price moves by 0.001 or more
};

// None when the line keeps its price: an order line, or an item the menu does not hold.
std::optional<MenuPrices> menuPrices(const CartItem& line, const MenuById& menu) {
    const MenuItem* fresh = menu.find(line.menuItem.id);
    if (line.sourceOrderItemId || !fresh) {
        return std::nullopt; // order lines keep the order's price
    }
    const MenuItemVariation* variation = matchingVariation(*fresh, line);
    MenuPrices prices{fresh, variation ? variation->price : fresh->price};
    double addons = 0;
    for (const CartAddon& addon : line.addons) {
        const AddonItem* match = menuAddon(*fresh, addon.id);
        const double price = match ? match->effectivePrice() : addon.price;
        prices.addonsMove = prices.addonsMove || !samePrice(price, addon.price);
        addons += price * addon.quantity;
    }
    prices.unit = addons + prices.base;
    return prices;
}

// Whether the line's prices move by 0.001 or more at the menu's prices.
bool pricesMove(const CartItem& line, const MenuPrices& prices) {
    return !samePrice(prices.unit, line.unitPrice) || !samePrice(prices.base, line.basePrice) ||
           !samePrice(prices.item->price, line.menuItem.price) || prices.addonsMove;
}

// The line priced from its menu item in `menu`; none when nothing moves by 0.001 or more, or
// when the line keeps its price.
std::optional<CartItem> repricedLine(const CartItem& line, const MenuById& menu) {
    const std::optional<MenuPrices> prices = menuPrices(line, menu);
    if (!prices || !pricesMove(line, *prices)) {
        return std::nullopt;
    }
    CartItem repriced = line;
    repriced.menuItem = *prices->item;
    repriced.unitPrice = prices->unit;
    repriced.basePrice = prices->base;
    for (CartAddon& addon : repriced.addons) {
        if (const AddonItem* match = menuAddon(*prices->item, addon.id)) {
            addon = addon.copyWith(match->effectivePrice());
        }
    }
    return repriced;
}

} // namespace

CartNotifier::ZoneTableKey CartNotifier::zoneTableKey(const std::optional<RestaurantTable>& table) {
    if (!table) {
        return std::nullopt;
    }
    return std::pair(table->id, table->pricingZoneId);
}

CartNotifier::CartNotifier(Ref ref) : _ref(ref) {
    ProviderContainer& container = ref.container();
    _zoneTable = zoneTableKey(container.read(selectedTableProvider));
    container.listen(
        selectedTableProvider, this, [this](const std::optional<RestaurantTable>& table) {
            // The figures tell what a re-pricing did for the table they were
            // recorded at; at another table (or none) they say nothing true.
            const ZoneTableKey key = zoneTableKey(table);
            if (key != _zoneTable) {
                _zoneTable = key;
                _setZoneAdjustment(std::nullopt, std::nullopt);
            }
            // A table's cart whose table is let go (a payment that frees it)
            // belongs to no table from then on, as after Takeaway.
            if (!table && _savedCartKey && *_savedCartKey > 0 && !_ref.read(editingOrderProvider)) {
                moveCart(std::nullopt);
            }
        });
}

void CartNotifier::showCart(std::optional<qint64> savedCartKey, const QList<CartItem>& lines) {
    _savedCartKey = savedCartKey;
    replaceCart(lines); // a cart of its own from here: a new generation
}

void CartNotifier::editOrder(const OrderData& order, const QList<CartItem>& added,
                             std::optional<qint64> savedCartKey) {
    _savedCartKey = savedCartKey;
    loadOrderIntoCart(order, added); // a new generation too
}

void CartNotifier::moveCart(std::optional<qint64> savedCartKey) {
    if (savedCartKey == _savedCartKey) {
        return;
    }
    if (_savedCartKey) {
        storeTableDraft(_ref.container(), *_savedCartKey, {});
    }
    _savedCartKey = savedCartKey;
    ++_generation;
    _persistSavedCart();
}

void CartNotifier::addToCart(const MenuItem& item,
                             const std::optional<MenuItemVariation>& variation,
                             const QList<CartAddon>& addons) {
    QList<CartAddon> chosen;
    for (const CartAddon& addon : addons) {
        if (addon.quantity > 0) {
            chosen.append(addon);
        }
    }
    const std::optional<qint64> variationId = variation ? variation->id : std::nullopt;
    const std::optional<QString> variationName =
        variation ? std::optional<QString>(variation->name) : std::nullopt;
    const QString lineId = buildLineId(item.id, chosen, variationId, variationName);
    const double base = variation ? variation->price : item.price;

    QList<CartItem> lines = state();
    const auto existing = std::find_if(lines.begin(), lines.end(),
                                       [&](const CartItem& l) { return l.lineId == lineId; });
    if (existing != lines.end()) {
        existing->quantity += 1;
    } else {
        CartItem line;
        line.lineId = lineId;
        line.menuItem = item;
        line.variationId = variationId;
        line.variationName = variationName;
        line.unitPrice = addonTotal(chosen) + base;
        line.basePrice = base;
        line.addons = chosen;
        line.sourceRound = _draftRoundForNewEditItems();
        line.quantity = 1;
        lines.append(line);
        _unpriced.insert(lineId);
    }
    _changeLines(std::move(lines));
}

void CartNotifier::updateQuantity(const QString& lineId, int change) {
    if (change > 0) {
        const QList<CartItem>& current = state();
        const auto first = std::find_if(current.begin(), current.end(),
                                        [&](const CartItem& l) { return l.lineId == lineId; });
        if (first != current.end() && first->fromOrder && !first->isLocked) {
            // More of an order line goes to the kitchen as a new line of the draft round.
            const CartItem line = *first;
            _addDraftLineFromExistingItem(line, change);
            return;
        }
    }
    // Changed where it lies: the other lines are copied once, never compared.
    QList<CartItem> lines = state();
    bool changed = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const CartItem& line = std::as_const(lines).at(i);
        if (line.lineId != lineId || line.isLocked) {
            continue;
        }
        const int next =
            int(std::clamp<qint64>(qint64(line.quantity) + change, line.lowestQuantity(),
                                   std::max(kMaxLineQuantity, line.lowestQuantity())));
        if (next != line.quantity) {
            lines[i].quantity = next;
            changed = true;
        }
    }
    const auto empty = [](const CartItem& line) { return line.quantity <= 0; };
    if (std::any_of(lines.cbegin(), lines.cend(), empty)) {
        lines.removeIf(empty);
        changed = true;
    }
    if (changed) {
        _changeLines(std::move(lines));
    } else {
        _persistSavedCart();
    }
}

void CartNotifier::removeItem(const QString& lineId) {
    QList<CartItem> lines = state();
    const qsizetype removed = lines.removeIf([&lineId](const CartItem& line) {
        return !line.isLocked && !line.storing && line.lineId == lineId;
    });
    if (removed > 0) {
        _changeLines(std::move(lines));
    } else {
        _persistSavedCart();
    }
}

void CartNotifier::clearCart() {
    _setZoneAdjustment(std::nullopt, std::nullopt);
    ++_generation;
    _replaceLines({});
}

void CartNotifier::replaceCart(const QList<CartItem>& items) {
    _setZoneAdjustment(std::nullopt, std::nullopt);
    ++_generation;
    _replaceLines(items);
}

void CartNotifier::markStoring(const CartLineStoring& mark) {
    _storeMarks(markedStoring(state(), mark));
    _persistSavedCart();
}

bool CartNotifier::settleStoring(const QString& writeId, bool stored,
                                 QHash<QString, int>* unitsHeld, int* unstored) {
    std::optional<QList<CartItem>> left =
        settledStoring(state(), writeId, stored, unitsHeld, unstored);
    if (!left) {
        return false;
    }
    if (stored) {
        // The figures measured the cart as it was; lines have left it.
        _setZoneAdjustment(std::nullopt, std::nullopt);
        _store(std::move(*left), true);
    } else {
        _storeMarks(std::move(*left));
    }
    _persistSavedCart();
    return true;
}

void CartNotifier::loadOrderIntoCart(const OrderData& order,
                                     const QList<CartItem>& preSelectedItems) {
    const OrderEditLock lock(order);
    QList<CartItem> lines;
    lines.reserve(order.items.size() + preSelectedItems.size());
    for (const OrderItemData& orderLine : order.items) {
        if (!orderLine.menuItem) {
            continue;
        }
        // Made in place: an order of thousands of lines is copied into the cart once.
        CartItem& line = lines.emplaceBack();
        line.addons.reserve(orderLine.addons.size());
        for (const QJsonObject& entry : orderLine.addons) {
            line.addons.append(cartAddonFromOrderEntry(entry));
        }
        if (orderLine.sourceOrderItemId) {
            line.lineId = buildExistingOrderLineId(*orderLine.sourceOrderItemId);
        } else if (orderLine.id > 0) {
            // An order line stored without its source line is still that order line: its own id
            // keeps it apart from a New line of the same dish.
            line.lineId = buildExistingOrderLineId(orderLine.id);
        } else if (orderLine.lineId) {
            line.lineId = *orderLine.lineId;
        } else {
            line.lineId = buildLineId(orderLine.menuItemId, line.addons,
                                      orderLine.menuItemVariationId, orderLine.variationName);
        }
        line.menuItem = *orderLine.menuItem;
        line.variationId = orderLine.menuItemVariationId;
        line.variationName = orderLine.variationName;
        line.unitPrice = orderLine.price;
        line.basePrice = orderLine.price;
        line.sourceOrderItemId = orderLine.sourceOrderItemId;
        line.sourceRound = orderLine.round;
        line.isLocked = orderLine.isLocked || lock.locks(orderLine);
        line.quantity = orderLine.quantity;
        line.fromOrder = true;
    }
    const int nextRound = nextDraftRoundForOrder(order);
    for (CartItem line : preSelectedItems) {
        if (line.sourceOrderItemId || line.fromOrder) {
            continue;
        }
        line.sourceRound = nextRound;
        line.isLocked = false;
        lines.append(line);
    }
    _setZoneAdjustment(std::nullopt, std::nullopt);
    ++_generation;
    _replaceLines(std::move(lines));
}

void CartNotifier::syncPricesWithMenu(const QList<MenuItem>& menuItems) {
    _syncPrices(MenuById(menuItems), false);
}

void CartNotifier::syncAllPricesWithMenu(const MenuById& menu) {
    _syncPrices(menu, false);
}

void CartNotifier::syncAddedPricesWithMenu(const MenuById& menu) {
    _syncPrices(menu, true);
}

void CartNotifier::_syncPrices(const MenuById& menu, bool addedOnly) {
    const bool all = !addedOnly || _allUnpriced;
    const QSet<QString> added = std::exchange(_unpriced, {});
    _allUnpriced = false;
    if (!all && added.isEmpty()) {
        return; // quantities alone moved: the zone figures still tell what the zone does
    }
    if (state().isEmpty() || menu.items().isEmpty()) {
        _setZoneAdjustment(std::nullopt, std::nullopt);
        return;
    }
    // Copied only when a line moves: most syncs find nothing to change. Added lines lie at the
    // end, so the search for them ends once they are all found.
    QList<CartItem> lines = state();
    qsizetype toFind = added.size();
    bool changed = false;
    for (qsizetype i = lines.size() - 1; i >= 0 && (all || toFind > 0); --i) {
        const CartItem& line = std::as_const(lines).at(i);
        if (!all) {
            if (!added.contains(line.lineId)) {
                continue;
            }
            --toFind;
        }
        if (std::optional<CartItem> repriced = repricedLine(line, menu)) {
            lines[i] = std::move(*repriced);
            changed = true;
        }
    }
    if (!changed) {
        if (all) {
            _setZoneAdjustment(std::nullopt, std::nullopt);
        }
        return;
    }
    const double before = cartValue(state());
    const double after = cartValue(lines);
    _store(std::move(lines), true);
    if (before > 0) {
        _setZoneAdjustment(after - before, (after - before) / before * 100);
    } else {
        _setZoneAdjustment(std::nullopt, std::nullopt);
    }
    _persistSavedCart();
}

void CartNotifier::measureZoneAdjustment(const std::optional<QList<MenuItem>>& ownPrices) {
    if (!ownPrices || state().isEmpty()) {
        _setZoneAdjustment(std::nullopt, std::nullopt);
        return;
    }
    const MenuById menu(*ownPrices);
    double own = 0;
    for (const CartItem& line : state()) {
        const std::optional<MenuPrices> prices = menuPrices(line, menu);
        const bool moves = prices && pricesMove(line, *prices);
        own += (moves ? prices->unit : line.unitPrice) * line.quantity;
    }
    const double share = cartValue(state()) - own;
    if (own > 0 && !samePrice(share, 0)) {
        _setZoneAdjustment(share, share / own * 100);
    } else {
        _setZoneAdjustment(std::nullopt, std::nullopt);
    }
}

int CartNotifier::totalQtyForItem(qint64 menuItemId) const {
    int total = 0;
    for (const CartItem& line : state()) {
        if (line.menuItem.id == menuItemId) {
            total += line.quantity;
        }
    }
    return total;
}

void CartNotifier::_setLines(QList<CartItem> lines) {
    _store(std::move(lines));
    _persistSavedCart();
}

void CartNotifier::_changeLines(QList<CartItem> lines) {
    _store(std::move(lines), true);
    _persistSavedCart();
}

void CartNotifier::_store(QList<CartItem> lines, bool known) {
    if (!known && lines == state()) {
        _storeMarks(std::move(lines));
        return;
    }
    const bool marksMoved = !sameMarks(state(), lines);
    ++_revision; // before the listeners hear of it
    setChangedState(std::move(lines));
    if (marksMoved) {
        Q_EMIT storingChanged();
    }
}

void CartNotifier::_storeMarks(QList<CartItem> lines) {
    const bool marksMoved = !sameMarks(state(), lines);
    keepState(std::move(lines));
    if (marksMoved) {
        Q_EMIT storingChanged();
    }
}

void CartNotifier::_replaceLines(QList<CartItem> lines) {
    _unpriced.clear();
    _allUnpriced = !lines.isEmpty();
    _setLines(std::move(lines));
}

void CartNotifier::_persistSavedCart() {
    // The one rule: the saved cart is what the cart shows that no stored order holds (a free
    // table's whole cart, an edit's New lines), written whole for the cart's own table.
    if (_savedCartKey) {
        storeTableDraft(_ref.container(), *_savedCartKey, addedLines(state()));
    }
}

std::optional<int> CartNotifier::_draftRoundForNewEditItems() const {
    const std::optional<OrderData> editing = _ref.read(editingOrderProvider);
    if (!editing) {
        return std::nullopt;
    }
    std::optional<int> highest;
    for (const CartItem& line : state()) {
        if (line.isNew() && line.sourceRound) {
            highest = std::max(highest.value_or(*line.sourceRound), *line.sourceRound);
        }
    }
    return highest ? highest : std::optional<int>(nextDraftRoundForOrder(*editing));
}

void CartNotifier::_addDraftLineFromExistingItem(const CartItem& line, int count) {
    if (count <= 0) {
        return;
    }
    const QString lineId =
        buildLineId(line.menuItem.id, line.addons, line.variationId, line.variationName);
    QList<CartItem> lines = state();
    const auto existing = std::find_if(lines.begin(), lines.end(), [&](const CartItem& l) {
        return l.lineId == lineId && l.isNew();
    });
    if (existing != lines.end()) {
        existing->quantity += count;
    } else {
        CartItem added = line;
        added.lineId = lineId;
        added.sourceOrderItemId = std::nullopt;
        added.sourceRound = _draftRoundForNewEditItems();
        added.isLocked = false;
        added.fromOrder = false;
        added.storing.reset();
        added.quantity = count;
        lines.append(added);
        _unpriced.insert(lineId);
    }
    _changeLines(std::move(lines));
}

void CartNotifier::_setZoneAdjustment(std::optional<double> amount, std::optional<double> percent) {
    ProviderContainer& container = _ref.container();
    cartZoneAdjustmentAmountProvider.set(container, amount);
    cartZoneAdjustmentPercentProvider.set(container, percent);
}

bool isOrderOfTable(const OrderData& order, const RestaurantTable& table) {
    const QString number = tableNumberKey(table.tableNumber);
    return !number.isEmpty() && order.tableNumber && tableNumberKey(*order.tableNumber) == number;
}

int nextDraftRoundForOrder(const OrderData& order) {
    return highestRound(order) + 1;
}

bool isOrderItemLockedForEdit(const OrderData& order, const OrderItemData& item) {
    return OrderEditLock(order).locks(item);
}

const NotifierProvider<CartNotifier> cartProvider{
    "cartProvider", [](Ref ref) { return std::make_shared<CartNotifier>(ref); }};
const StateProvider<std::optional<OrderData>> editingOrderProvider{
    "editingOrderProvider", [](Ref) { return std::optional<OrderData>(); }};
const StateProvider<QString> orderTypeProvider{"orderTypeProvider",
                                               [](Ref) { return QStringLiteral("Dine-in"); }};
const StateProvider<std::optional<double>> cartZoneAdjustmentAmountProvider{
    "cartZoneAdjustmentAmountProvider", [](Ref) { return std::optional<double>(); }};
const StateProvider<std::optional<double>> cartZoneAdjustmentPercentProvider{
    "cartZoneAdjustmentPercentProvider", [](Ref) { return std::optional<double>(); }};
