#include "core/storage/offline_order_store.h"
#include "core/storage/table_cart_draft_store.h"
#include "core/utils/json_parse_error.h"
#include "features/admin/providers/branch_provider.h"
#include "features/auth/providers/auth_provider.h"
#include "features/pos/controllers/cart_place.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/order_service.h"
#include "features/pos/providers/saved_cart_writer.h"
#include "features/pos/providers/selected_table_provider.h"
#include "features/pos/providers/table_cart_drafts_provider.h"
#include "local_db/local_db_fixture.h"
#include "platform/sql/accepted_writes.h"
#include "support/offline_test_setup.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>

namespace {

// The in-memory store, with failures on demand, slow saves, and a log of what it was handed.
class TestStore final : public InMemoryTableCartDraftStore {
public:
    bool failSave = false;
    bool failLoad = false;
    std::chrono::milliseconds saveDelay{0};
    using Rows = TableDraftRows;
    QList<Rows> savesStarted;
    QList<Rows> savesApplied;
    std::optional<QMap<qint64, QString>> injected; // returned by the next load as it is

    QCoro::Task<> saveTableDraftRows(qint64 branchId, Rows rows) override {
        savesStarted.append(rows);
        if (failSave) {
            throw std::runtime_error("disk full");
        }
        if (saveDelay.count() > 0) {
            co_await QCoro::sleepFor(saveDelay);
        }
        savesApplied.append(rows);
        co_await InMemoryTableCartDraftStore::saveTableDraftRows(branchId, std::move(rows));
    }
    QCoro::Task<QMap<qint64, QString>> getTableDrafts(qint64 branchId) override {
        if (failLoad) {
            throw std::runtime_error("unreadable file");
        }
        if (injected) {
            co_return *injected;
        }
        co_return co_await InMemoryTableCartDraftStore::getTableDrafts(branchId);
    }
    QMap<qint64, QString> stored(qint64 branchId) {
        return runTask(InMemoryTableCartDraftStore::getTableDrafts(branchId));
    }
};

// The drafts' file, noting the threads on which the texts it stores are made and those it reads
// are read back.
class ThreadNotingStore final : public TableCartDraftStore {
public:
    explicit ThreadNotingStore(std::shared_ptr<TableCartDraftStore> file)
        : _file(std::move(file))
        , _made(std::make_shared<Threads>())
        , _read(std::make_shared<Threads>()) {}
    QSet<QThread*> madeOn() const { return _made->seen(); }
    QSet<QThread*> readOn() const { return _read->seen(); }
    QCoro::Task<> saveTableDraftRows(qint64 branchId, TableDraftRows rows) override {
        for (std::optional<TableDraftText>& row : rows) {
            if (row) {
                row = [made = *row, threads = _made] {
                    threads->note();
                    return made();
                };
            }
        }
        co_await _file->saveTableDraftRows(branchId, std::move(rows));
    }
    QCoro::Task<> saveTableDrafts(qint64 branchId, QMap<qint64, QString> drafts) override {
        co_await _file->saveTableDrafts(branchId, std::move(drafts));
    }
    QCoro::Task<QMap<qint64, QString>> getTableDrafts(qint64 branchId) override {
        co_return co_await _file->getTableDrafts(branchId);
    }
    QCoro::Task<> readTableDrafts(qint64 branchId, TableDraftReader read) override {
        const TableDraftReader noted = [read, threads = _read](qint64 tableId,
                                                               const QString& text) {
            threads->note();
            read(tableId, text);
        };
        co_await _file->readTableDrafts(branchId, noted);
    }

private:
    class Threads {
    public:
        void note() {
            const QMutexLocker lock(&_mutex);
            _seen << QThread::currentThread();
        }
        QSet<QThread*> seen() {
            const QMutexLocker lock(&_mutex);
            return _seen;
        }

    private:
        QMutex _mutex;
        QSet<QThread*> _seen;
    };
    std::shared_ptr<TableCartDraftStore> _file;
    std::shared_ptr<Threads> _made;
    std::shared_ptr<Threads> _read;
};

// Knows which orders are stored, by their client identity.
class KnownOrders final : public OrderService {
public:
    explicit KnownOrders(Ref ref) : OrderService(ref, nullptr) {}
    QSet<QString> stored;
    QMap<qint64, int> rounds; // of stored orders, their highest line round
    QCoro::Task<QMap<qint64, int>> storedOrderRounds(QList<qint64>) override { co_return rounds; }
    QCoro::Task<QSet<QString>> storedOrderUuids(QStringList uuids) override {
        QSet<QString> found;
        for (const QString& uuid : uuids) {
            if (stored.contains(uuid)) {
                found << uuid;
            }
        }
        co_return found;
    }
};

User operatorUser() {
    User user;
    user.id = 1;
    user.name = QStringLiteral("Offline Operator");
    return user;
}

RestaurantTable table(qint64 id) {
    RestaurantTable t;
    t.id = id;
    t.tableNumber = QString::number(id);
    return t;
}

MenuItem richItem() {
    MenuItem item;
    item.id = 12;
    item.name = QStringLiteral("Paneer Tikka");
    item.slug = QStringLiteral("paneer-tikka");
    item.price = 120;
    item.categoryId = 4;
    item.hasVariations = true;
    item.variationTypeId = 2;
    item.prepTimeMinutes = 15;
    item.variations = {MenuItemVariation{3, QStringLiteral("Half"), 80.5, true, 0},
                       MenuItemVariation{std::nullopt, QStringLiteral("Full"), 150, false, 1}};
    item.addons = {AddonItem{2, QStringLiteral("Cheese"), 20, true, 15.0, 1, 3, true, 1},
                   AddonItem{10, QStringLiteral("Mint"), 5.25, true, std::nullopt, 0, 5, false, 0}};
    return item;
}

QJsonObject parse(const QByteArray& text) {
    return QJsonDocument::fromJson(text).object();
}

// A stored line of tea, as the program writes it.
QJsonObject storedTea(const char* lineId, int quantity) {
    CartItem line;
    line.lineId = QString::fromLatin1(lineId);
    line.menuItem.id = 1;
    line.menuItem.name = QStringLiteral("Tea");
    line.unitPrice = 20;
    line.basePrice = 20;
    line.quantity = quantity;
    return cartItemToJson(line);
}

// The line "bad" of 3 units with `fields` set (a null value removes the field).
QJsonValue damagedTea(const QJsonObject& fields) {
    QJsonObject line = storedTea("bad", 3);
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (it.value().isNull()) {
            line.remove(it.key());
        } else {
            line.insert(it.key(), it.value());
        }
    }
    return line;
}

QString listText(const QJsonArray& lines) {
    return QString::fromUtf8(QJsonDocument(lines).toJson(QJsonDocument::Compact));
}

} // namespace

class TestTableCartDrafts : public QObject {
    Q_OBJECT

    std::shared_ptr<TestStore> _store;
    std::unique_ptr<ProviderContainer> _container;
    std::shared_ptr<CartNotifier> _cart;

    TableCartDrafts drafts() const { return _container->read(tableCartDraftsProvider); }
    void signIn() { authStateProvider.set(*_container, operatorUser()); }
    // The cart becomes the (empty) cart of the table of that id.
    void serve(qint64 tableId) { cart_place::serveTable(*_container, table(tableId), {}); }
    // A new container whose drafts go through `store`.
    void useDraftStore(std::shared_ptr<TableCartDraftStore> store) {
        _cart.reset();
        _container = std::make_unique<ProviderContainer>(std::vector<Override>{
            tableCartDraftStoreProvider.overrideWithValue(std::move(store)),
            orderServiceProvider.overrideWith([](Ref ref) {
                return std::shared_ptr<OrderService>(std::make_shared<KnownOrders>(ref));
            })});
        _cart = _container->read(cartProvider);
    }
    KnownOrders& orders() {
        return *std::static_pointer_cast<KnownOrders>(_container->read(orderServiceProvider));
    }

private Q_SLOTS:
    void init() {
        _store = std::make_shared<TestStore>();
        useDraftStore(_store);
    }
    void cleanup() {
        _cart.reset();
        _container.reset();
        _store.reset();
    }

    void draftFollowsTheSelectedTable() {
        signIn();
        serve(5);
        _cart->addToCart(richItem());
        QCOMPARE(drafts().keys(), QList<qint64>{5});
        QCOMPARE(drafts().value(5).lines, _cart->snapshot());
        const QMap<qint64, QString> stored = _store->stored(1);
        QCOMPARE(stored.keys(), QList<qint64>{5});
        const QJsonArray rows = QJsonDocument::fromJson(stored.value(5).toUtf8()).array();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].toObject().value("line_id").toString(),
                 QStringLiteral("12_base_no-addon"));

        _cart->removeItem(QStringLiteral("12_base_no-addon"));
        QVERIFY(drafts().isEmpty());
        QVERIFY(_store->stored(1).isEmpty());
    }

    void anotherTablesDraftIsKept() {
        signIn();
        tableCartDraftsProvider.set(*_container, withTableDraft({}, 3, {CartItem{}}));
        serve(5);
        _cart->addToCart(richItem());
        QCOMPARE(drafts().keys(), (QList<qint64>{3, 5}));
        QCOMPARE(_store->stored(1).keys(), (QList<qint64>{5})); // 3 was never saved here
        // A change of one table's cart writes that table's row alone.
        QCOMPARE(_store->savesStarted.last().keys(), QList<qint64>{5});
        _cart->clearCart();
        QCOMPARE(_store->savesStarted.last().keys(), QList<qint64>{5});
        QVERIFY(!_store->savesStarted.last().first()); // the row goes
        QCOMPARE(drafts().keys(), QList<qint64>{3});
    }

    // A cart saved while a write was storing it: the lines that write took carry its identity
    // and units (an update also its order and round), a placed draft a new identity. Read back
    // after a stop, the cart loses exactly what the write stored, when it was stored: a
    // placement when its order is stored, an update when its order holds the update's round.
    void aCartSavedWhileItsOrderWasStored_data() {
        QTest::addColumn<bool>("update");
        QTest::addColumn<bool>("stored");
        QTest::newRow("a placement, stored") << false << true;
        QTest::newRow("a placement, not stored") << false << false;
        QTest::newRow("an update, stored") << true << true;
        QTest::newRow("an update, not stored") << true << false;
    }
    void aCartSavedWhileItsOrderWasStored() {
        QFETCH(bool, update);
        QFETCH(bool, stored);
        signIn();
        serve(5);
        _cart->addToCart(richItem());
        _cart->addToCart(richItem());
        const QString placing = drafts().value(5).orderUuid;
        if (update) {
            // As an update marks the New lines of its table's order.
            _cart->markStoring(CartLineStoring{QStringLiteral("update-1"), 0, 9, 2});
        } else {
            _cart->markStoring(CartLineStoring{placing});
            renewTableDraftIdentity(*_container, 5);
            QVERIFY(drafts().value(5).orderUuid != placing);
        }
        QVERIFY(drafts().value(5).lines.first().storing);
        _cart->addToCart(richItem()); // a third, while the order is on its way
        QCOMPARE(drafts().value(5).lines.first().quantity, 3);
        QVERIFY(!_container->read(savedCartWriterProvider)->isPending());

        if (update) {
            orders().rounds.insert(9, stored ? 2 : 1);
        } else if (stored) {
            orders().stored.insert(placing);
        }
        tableCartDraftsProvider.set(*_container, {}); // as a new start finds it
        runTask(loadPersistedTableDrafts(*_container));
        const QList<CartItem> lines = drafts().value(5).lines;
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().quantity, stored ? 1 : 3);
        QVERIFY(!lines.first().storing);
    }

    // An order's edit: its table's saved cart is exactly its New lines, whatever the order's
    // own lines look like (a line stored without its source line is still the order's).
    void anEditsSavedCartIsItsNewLines() {
        signIn();
        serve(5);
        _cart->addToCart(richItem());
        OrderData order;
        order.id = 9;
        order.tableNumber = QStringLiteral("T5");
        order.status = QStringLiteral("Pending");
        OrderItemData stored;
        stored.id = 1;
        stored.menuItemId = 12;
        stored.menuItem = richItem();
        stored.quantity = 4;
        stored.price = 100;
        stored.lineId = QStringLiteral("12_base_no-addon");
        order.items = {stored}; // no source line
        editingOrderProvider.set(*_container, order);
        _cart->editOrder(order, _cart->snapshot(), 5);
        QCOMPARE(_cart->state().size(), 2);
        const auto savedUnits = [this] {
            int units = 0;
            for (const CartItem& line : drafts().value(5).lines) {
                units += line.quantity;
            }
            return units;
        };
        QCOMPARE(savedUnits(), 1);
        _cart->addToCart(richItem()); // joins the New line
        QCOMPARE(savedUnits(), 2);
        _cart->updateQuantity(_cart->state().first().lineId, 1); // more of the order's line: New
        QCOMPARE(savedUnits(), 3);
        QCOMPARE(_cart->state().first().quantity, 4);
        _cart->clearCart();
        QVERIFY(drafts().isEmpty());
        QTRY_VERIFY(_store->stored(1).isEmpty());
    }

    void noTableNoDraft_data() {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<qint64>("tableId");
        QTest::newRow("no table") << false << qint64(0);
        QTest::newRow("table 0") << true << qint64(0);
        QTest::newRow("offline temporary table") << true << qint64(-1700000000123456);
    }
    void noTableNoDraft() {
        QFETCH(bool, selected);
        QFETCH(qint64, tableId);
        signIn();
        if (selected) {
            serve(tableId);
        }
        _cart->addToCart(richItem());
        QVERIFY(drafts().isEmpty());
        QVERIFY(_store->savesStarted.isEmpty());
    }

    void draftSurvivesSaveAndLoad() {
        signIn();
        const MenuItem item = richItem();
        CartItem line;
        line.menuItem = item;
        line.variationId = 3;
        line.variationName = QStringLiteral("Half");
        line.addons = {CartAddon{2, QStringLiteral("Cheese"), 15, 1},
                       CartAddon{10, QStringLiteral("Mint"), 5.25, 2}};
        line.lineId = buildLineId(item.id, line.addons, line.variationId);
        line.basePrice = 80.5;
        line.unitPrice = 106;
        line.quantity = 3;
        CartItem edited = line; // a line that belongs to an order keeps its link and round
        edited.lineId = buildExistingOrderLineId(44);
        edited.sourceOrderItemId = 44;
        edited.sourceRound = 2;
        edited.isLocked = true;
        const TableCartDrafts saved =
            withTableDraft(withTableDraft({}, 5, {line, edited}), 8, {line});
        runTask(persistTableDrafts(*_container, saved, saved.keys()));

        tableCartDraftsProvider.set(*_container, withTableDraft({}, 1, {line}));
        runTask(loadPersistedTableDrafts(*_container));
        QCOMPARE(drafts(), saved);
    }

    void branchOfTheDrafts() {
        signIn();
        const TableCartDrafts saved =
            withTableDraft({}, 5,
                           {cartItemFromJson(parse(R"({"line_id":"a","menu_item":{"name":"Tea"},)"
                                                   R"("unit_price":1,"base_price":1})"))});
        runTask(persistTableDrafts(*_container, saved, saved.keys()));
        QCOMPARE(_store->stored(1).keys(), QList<qint64>{5});

        Branch branch;
        branch.id = 2;
        currentBranchProvider.set(*_container, branch);
        runTask(loadPersistedTableDrafts(*_container));
        QVERIFY(drafts().isEmpty());
        runTask(persistTableDrafts(*_container, saved, saved.keys()));
        QCOMPARE(_store->stored(2).keys(), QList<qint64>{5});
    }

    void nobodySignedIn() {
        runTask(persistTableDrafts(*_container, withTableDraft({}, 5, {CartItem{}}), {5}));
        QVERIFY(_store->savesStarted.isEmpty());
        _store->injected = QMap<qint64, QString>{{5, QStringLiteral("[]")}};
        tableCartDraftsProvider.set(*_container, withTableDraft({}, 3, {CartItem{}}));
        runTask(loadPersistedTableDrafts(*_container));
        QCOMPARE(drafts().keys(), QList<qint64>{3});
    }

    void badRowsAreSkippedOnLoad() {
        signIn();
        const QString good = R"([{"line_id":"1_base_no-addon","menu_item":{"id":1,"name":"Tea"},)"
                             R"("unit_price":20,"base_price":20,"quantity":2}])";
        _store->injected = QMap<qint64, QString>{
            {1, good},
            {2, QStringLiteral("not json")},
            {3, QStringLiteral(R"({"line_id":"x"})")},
            {4, QStringLiteral("[5]")},
            {5, QStringLiteral(
                    R"([{"line_id":"x","menu_item":{"id":1},"unit_price":1,"base_price":1}])")},
            {6, QStringLiteral("[]")}};
        runTask(loadPersistedTableDrafts(*_container));
        QCOMPARE(drafts().keys(), QList<qint64>{1});
        QCOMPARE(drafts().value(1).lines.first().quantity, 2);
    }

    void storeFailures() {
        signIn();
        tableCartDraftsProvider.set(*_container, withTableDraft({}, 3, {CartItem{}}));
        _store->failLoad = true;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 runTask(loadPersistedTableDrafts(*_container)));
        QCOMPARE(drafts().keys(), QList<qint64>{3});

        _store->failSave = true;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(persistTableDrafts(
                                                         *_container, drafts(), drafts().keys())));
        // A save the cart started is not awaited: the drafts in memory stay as set, and the
        // file gets them once it takes writes again.
        serve(5);
        _cart->addToCart(richItem());
        QCOMPARE(drafts().keys(), (QList<qint64>{3, 5}));
        QVERIFY(_container->read(savedCartWriterProvider)->isPending());
        _store->failSave = false;
        QTRY_COMPARE(_store->stored(1).keys(), (QList<qint64>{3, 5}));
        QVERIFY(!_container->read(savedCartWriterProvider)->isPending());
    }

    // Saves of one table while an earlier one is on its way write the newest alone, and a
    // wait on any of them ends once the newest is in the file.
    void overlappingSavesLeaveTheLast() {
        signIn();
        _store->saveDelay = std::chrono::milliseconds(30);
        serve(5);
        _cart->addToCart(richItem());
        _cart->addToCart(richItem());
        auto waiting = savedCartLanded(*_container, 5);
        _cart->updateQuantity(QStringLiteral("12_base_no-addon"), 5);
        QCOMPARE(_store->savesStarted.size(), 1);
        runTask(std::move(waiting));
        QCOMPARE(_store->savesApplied.size(), 2);
        QCOMPARE(_store->savesStarted.size(), 2);
        const QList<CartItem> stored = QList<CartItem>{cartItemFromJson(
            QJsonDocument::fromJson(_store->stored(1).value(5).toUtf8()).array()[0].toObject())};
        QCOMPARE(stored.first().quantity, 7);
        QCOMPARE(stored, drafts().value(5).lines);
    }

    // Two tables' saves that land in one turn of the event loop: a wait on the first ends, and
    // the second landing, told while that wait was resuming, calls into nothing gone.
    void savesLandingTogether() {
        signIn();
        _store->saveDelay = std::chrono::milliseconds(30);
        serve(5);
        _cart->addToCart(richItem());
        serve(6);
        _cart->addToCart(richItem());
        runTask(savedCartLanded(*_container, 5));
        QTest::qWait(60);
        QCOMPARE(_store->stored(1).keys(), (QList<qint64>{5, 6}));
    }

    void lineReading_data() {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<bool>("fails");
        QTest::newRow("minimal") << QByteArray() << false;
        QTest::newRow("is_locked 1 reads unlocked") << QByteArray(R"("is_locked":1)") << false;
        QTest::newRow("quantity null") << QByteArray(R"("quantity":null)") << false;
        QTest::newRow("quantity 2.5") << QByteArray(R"("quantity":2.5)") << true;
        QTest::newRow("quantity text") << QByteArray(R"("quantity":"2")") << true;
        QTest::newRow("variation id text") << QByteArray(R"("variation_id":"3")") << true;
        QTest::newRow("variation name number") << QByteArray(R"("variation_name":3)") << true;
        QTest::newRow("round text") << QByteArray(R"("source_round":"1")") << true;
        QTest::newRow("source id real") << QByteArray(R"("source_order_item_id":1.5)") << true;
        QTest::newRow("add-ons not a list") << QByteArray(R"("addons":{})") << true;
        QTest::newRow("add-on price text")
            << QByteArray(R"("addons":[{"id":1,"name":"A","price":"5","quantity":1}])") << true;
        QTest::newRow("add-on without quantity")
            << QByteArray(R"("addons":[{"id":1,"name":"A","price":5}])") << true;
        QTest::newRow("add-on name number")
            << QByteArray(R"("addons":[{"id":1,"name":2,"price":5,"quantity":1}])") << true;
    }
    void lineReading() {
        QFETCH(QByteArray, extra);
        QFETCH(bool, fails);
        const QByteArray json = R"({"line_id":"l","menu_item":{"name":"Tea"},"unit_price":5,)"
                                R"("base_price":5)" +
                                (extra.isEmpty() ? QByteArray() : "," + extra) + "}";
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(JsonParseError, cartItemFromJson(parse(json)));
            return;
        }
        const CartItem item = cartItemFromJson(parse(json));
        QCOMPARE(item.quantity, 1);
        QVERIFY(!item.isLocked);
        QVERIFY(item.addons.isEmpty());
        QVERIFY(!item.sourceRound && !item.variationId);
    }

    void requiredLineFields_data() {
        QTest::addColumn<QString>("drop");
        QTest::newRow("line_id") << "line_id";
        QTest::newRow("menu_item") << "menu_item";
        QTest::newRow("unit_price") << "unit_price";
        QTest::newRow("base_price") << "base_price";
    }
    void requiredLineFields() {
        QFETCH(QString, drop);
        QJsonObject json = parse(R"({"line_id":"l","menu_item":{"name":"Tea"},"unit_price":5,)"
                                 R"("base_price":5})");
        json.remove(drop);
        QVERIFY_THROWS_EXCEPTION(JsonParseError, cartItemFromJson(json));
        json.insert(drop, drop == u"line_id" ? QJsonValue(5) : QJsonValue(QStringLiteral("5")));
        QVERIFY_THROWS_EXCEPTION(JsonParseError, cartItemFromJson(json));
    }

    // Rows of the drafts' file with one damaged line beside a whole one, and another table's
    // row, read back at start-up: the damaged line is read whole (a damaged storing mark is no
    // mark), or passed over alone; the other lines and tables stay as they were stored.
    void damagedLinesOfTheFile_data() {
        QTest::addColumn<QJsonValue>("damaged");
        QTest::addColumn<int>("quantity"); // of the damaged line as read; 0: passed over
        const auto mark = [](const QJsonValue& order, const QJsonValue& units) {
            return damagedTea({{"storing_order_uuid", order}, {"storing_quantity", units}});
        };
        const QString stored = QStringLiteral("placed-order");
        QTest::newRow("a mark of -2") << mark(stored, -2) << 3;
        QTest::newRow("a mark of -2147483000") << mark(stored, -2147483000.0) << 3;
        QTest::newRow("a mark of 1e30") << mark(stored, 1e30) << 3;
        QTest::newRow("a mark of 0") << mark(stored, 0) << 3;
        QTest::newRow("a mark of 2.5") << mark(stored, 2.5) << 3;
        QTest::newRow("a mark beyond the line") << mark(stored, 4) << 3;
        QTest::newRow("a mark as text") << mark(stored, QStringLiteral("2")) << 3;
        QTest::newRow("a mark without units") << mark(stored, QJsonValue()) << 3;
        QTest::newRow("a mark naming a number") << mark(42, 2) << 3;
        QTest::newRow("a mark naming nothing") << mark(QString(), 2) << 3;
        QTest::newRow("a mark of an order never stored") << mark(QStringLiteral("lost"), 2) << 3;
        QTest::newRow("a mark of 2 of a stored order") << mark(stored, 2) << 1;
        QTest::newRow("a mark of all of a stored order") << mark(stored, 3) << 0;
        const auto update = [](const QJsonValue& order, const QJsonValue& round) {
            return damagedTea({{"storing_order_uuid", "update-1"},
                               {"storing_quantity", 2},
                               {"storing_order_id", order},
                               {"storing_round", round}});
        };
        QTest::newRow("an update's mark, its round stored") << update(9, 2) << 1;
        QTest::newRow("an update's mark, its round not stored") << update(9, 3) << 3;
        QTest::newRow("an update's mark naming its order as text") << update("9", 2) << 3;
        QTest::newRow("an update's mark with its round as text") << update(9, "2") << 3;
        // Every order holds its first round: no update adds it.
        QTest::newRow("an update's mark of round 1") << update(9, 1) << 3;
        QTest::newRow("an update's mark of round 0") << update(9, 0) << 3;
        QTest::newRow("an update's mark of round -1") << update(9, -1) << 3;
        QTest::newRow("an update's mark without a round") << update(9, QJsonValue()) << 3;
        QTest::newRow("an update's mark of order 0") << update(0, 2) << 3;
        QTest::newRow("an update's mark of order -9") << update(-9, 2) << 3;
        QTest::newRow("a placement's mark with a round")
            << damagedTea(
                   {{"storing_order_uuid", stored}, {"storing_quantity", 2}, {"storing_round", 2}})
            << 3;
        QTest::newRow("quantity 0") << damagedTea({{"quantity", 0}}) << 0;
        QTest::newRow("quantity -4") << damagedTea({{"quantity", -4}}) << 0;
        QTest::newRow("quantity 2147483003") << damagedTea({{"quantity", 2147483003.0}}) << 0;
        QTest::newRow("quantity 1e30") << damagedTea({{"quantity", 1e30}}) << 0;
        QTest::newRow("quantity 2.5") << damagedTea({{"quantity", 2.5}}) << 0;
        QTest::newRow("quantity as text") << damagedTea({{"quantity", "2"}}) << 0;
        QTest::newRow("quantity 10,00,000") << damagedTea({{"quantity", 1000000}}) << 1000000;
        QTest::newRow("quantity 10,00,001") << damagedTea({{"quantity", 1000001}}) << 0;
        QTest::newRow("no line id") << damagedTea({{"line_id", QJsonValue()}}) << 0;
        QTest::newRow("a menu item without a name")
            << damagedTea({{"menu_item", QJsonObject{{"id", 1}}}}) << 0;
        QTest::newRow("an add-on without a price")
            << damagedTea({{"addons",
                            QJsonArray{QJsonObject{{"id", 4}, {"name", "Mint"}, {"quantity", 1}}}}})
            << 0;
        QTest::newRow("a line that is no object") << QJsonValue(5) << 0;
    }
    void damagedLinesOfTheFile() {
        QFETCH(QJsonValue, damaged);
        QFETCH(int, quantity);
        QTemporaryDir folder;
        const auto file = std::make_shared<OfflineOrderStore>(folder.filePath("offline.db"));
        useDraftStore(file);
        orders().stored << QStringLiteral("placed-order");
        // Every order the rows name holds round 2: only a mark's own damage keeps its units.
        orders().rounds = {{-9, 2}, {0, 2}, {9, 2}};
        signIn();
        const QString otherTable = listText({storedTea("other", 1)});
        runTask(file->saveTableDrafts(
            1, {{5, listText({storedTea("keep", 2), damaged})}, {6, otherTable}}));

        runTask(loadPersistedTableDrafts(*_container));
        QCOMPARE(drafts().keys(), (QList<qint64>{5, 6}));
        QStringList read;
        for (const CartItem& line : drafts().value(5).lines) {
            QVERIFY(!line.storing);
            read << QStringLiteral("%1 %2").arg(line.lineId).arg(line.quantity);
        }
        QStringList expected{"keep 2"};
        if (quantity > 0) {
            expected << QStringLiteral("bad %1").arg(quantity);
        }
        QCOMPARE(read, expected);
        QCOMPARE(drafts().value(6).lines.size(), 1);
        QCOMPARE(drafts().value(6).lines.first().lineId, QStringLiteral("other"));
        QCOMPARE(runTask(file->getTableDrafts(1)).value(6), otherTable);
        _cart.reset();
        _container.reset(); // lets the file go
        runTask(file->close());
    }

    // Two tables' saved carts that name one order identity (a damaged file), beside a third
    // table's, read at start-up from the carts' file with the orders' file: each cart keeps its
    // lines and becomes an order of its own, also when an order is stored under that identity
    // already (it may have come from either table, so neither is taken as placed).
    void tablesSharingAnOrderIdentity_data() {
        QTest::addColumn<bool>("stored");
        QTest::newRow("no order under it") << false;
        QTest::newRow("an order stored under it") << true;
    }
    void tablesSharingAnOrderIdentity() {
        QFETCH(bool, stored);
        LocalDbFixture local;
        QTemporaryDir folder;
        auto container = signedInDesktopContainer(local.holder, folder.filePath("carts.db"));
        const std::shared_ptr<OrderService> orders = container->read(orderServiceProvider);
        const std::shared_ptr<OfflineOrderStore> file = container->read(offlineOrderStoreProvider);
        const QString shared = QStringLiteral("shared-order");
        const auto place = [&orders](const QList<CartItem>& lines, qint64 tableId,
                                     const QString& uuid) {
            return runTask(orders->placeOrder(lines, QStringLiteral("Dine-in"), tableId,
                                              QString::number(tableId), uuid))
                .success;
        };
        if (stored) {
            QVERIFY(place({testLine(7, QStringLiteral("Dal"), 1, 150)}, 3, shared));
        }
        const auto row = [](const char* lineId, int quantity, const QString& uuid) {
            QJsonObject line = storedTea(lineId, quantity);
            line.insert(QStringLiteral("client_order_uuid"), uuid);
            return listText({line});
        };
        const QMap<qint64, QString> rows{{3, row("three", 2, shared)},
                                         {5, row("five", 4, shared)},
                                         {8, row("eight", 1, QStringLiteral("own-order"))}};
        runTask(file->saveTableDrafts(1, rows));

        const auto load = [&container] {
            tableCartDraftsProvider.set(*container, {}); // as a new start finds it
            runTask(loadPersistedTableDrafts(*container));
            return container->read(tableCartDraftsProvider);
        };
        const TableCartDrafts loaded = load();
        QCOMPARE(loaded.keys(), (QList<qint64>{3, 5, 8}));
        QStringList lines;
        for (const TableDraft& draft : loaded) {
            for (const CartItem& line : draft.lines) {
                lines << QStringLiteral("%1 %2").arg(line.lineId).arg(line.quantity);
            }
        }
        QCOMPARE(lines, (QStringList{"three 2", "five 4", "eight 1"}));
        // The lowest table keeps an identity no order holds; a stored one stays with neither.
        QCOMPARE(loaded[3].orderUuid == shared, !stored);
        QVERIFY(loaded[5].orderUuid != shared && !loaded[5].orderUuid.isEmpty());
        QVERIFY(loaded[3].orderUuid != loaded[5].orderUuid && !loaded[3].orderUuid.isEmpty());
        QCOMPARE(loaded[8].orderUuid, QStringLiteral("own-order"));

        // The file holds them now: a second start reads the same, the third table's row untouched.
        QVERIFY(AcceptedWrites::finish(std::chrono::seconds(20)));
        QCOMPARE(runTask(file->getTableDrafts(1)).value(8), rows.value(8));
        QCOMPARE(load(), loaded);

        // Each cart is placed as its own order, and is then known as placed.
        QVERIFY(place(loaded[3].lines, 3, loaded[3].orderUuid));
        QVERIFY(place(loaded[5].lines, 5, loaded[5].orderUuid));
        QCOMPARE(load().keys(), QList<qint64>{8});
        runTask(file->close());
        container->dispose();
    }

    // One table's line marked by a placement under the identity that another table's cart
    // names, with an order stored under it: either table's write may have stored it, so no dish
    // goes, and the other cart gets an identity of its own, saved.
    void aPlacementsMarkNamingAnotherTablesIdentity() {
        signIn();
        const QString shared = QStringLiteral("shared-order");
        QJsonObject marked = storedTea("three", 2);
        marked.insert(QStringLiteral("client_order_uuid"), QStringLiteral("three-order"));
        marked.insert(QStringLiteral("storing_order_uuid"), shared);
        marked.insert(QStringLiteral("storing_quantity"), 2);
        QJsonObject named = storedTea("five", 4);
        named.insert(QStringLiteral("client_order_uuid"), shared);
        _store->injected = QMap<qint64, QString>{{3, listText({marked})}, {5, listText({named})}};
        orders().stored << shared;

        runTask(loadPersistedTableDrafts(*_container));
        QCOMPARE(drafts().keys(), (QList<qint64>{3, 5}));
        const CartItem three = drafts().value(3).lines.value(0);
        QCOMPARE(three.quantity, 2);
        QVERIFY(!three.storing);
        QCOMPARE(drafts().value(3).orderUuid, QStringLiteral("three-order"));
        QCOMPARE(drafts().value(5).lines.value(0).quantity, 4);
        const QString five = drafts().value(5).orderUuid;
        QVERIFY(five != shared && !five.isEmpty());
        QTRY_COMPARE(_store->stored(1).keys(), QList<qint64>{5});
        QCOMPARE(QJsonDocument::fromJson(_store->stored(1).value(5).toUtf8())[0].toObject().value(
                     "client_order_uuid"),
                 QJsonValue(five));
    }

    // The window's thread hands a cart to the drafts' file and goes on: the lines are turned
    // into text on the thread that writes the file, as they were written before, and read back
    // on the thread that reads it.
    void aCartIsTurnedIntoTextOffTheWindowsThread() {
        QTemporaryDir folder;
        const auto file = std::make_shared<OfflineOrderStore>(folder.filePath("offline.db"));
        const auto noting = std::make_shared<ThreadNotingStore>(file);
        useDraftStore(noting);
        signIn();
        serve(5);
        CartItem tea;
        tea.lineId = QStringLiteral("1_base_no-addon");
        tea.menuItem.id = 1;
        tea.menuItem.name = QStringLiteral("Tea");
        tea.unitPrice = 20;
        tea.basePrice = 20;
        tea.quantity = 2;
        QList<CartItem> lines(2000, tea);
        _cart->replaceCart(lines);
        const QString order = drafts().value(5).orderUuid;
        QTRY_VERIFY(runTask(file->getTableDrafts(1)).contains(5));
        QVERIFY(!noting->madeOn().isEmpty());
        QVERIFY(!noting->madeOn().contains(QThread::currentThread()));

        const QString line =
            QStringLiteral(
                R"({"addons":[],"base_price":20,"client_order_uuid":"%1","is_locked":false,)"
                R"("line_id":"1_base_no-addon","menu_item":{"addons":[],"category_id":0,)"
                R"("description":"","has_variations":false,"id":1,"image_path":null,)"
                R"("is_addon":false,"is_available":true,"name":"Tea","prep_time_minutes":null,)"
                R"("price":0,"slug":null,"variation_type_id":null,"variations":[]},)"
                R"("quantity":2,"source_order_item_id":null,"source_round":null,)"
                R"("unit_price":20,"variation_id":null,"variation_name":null})")
                .arg(order);
        QStringList expected(2000, line);
        QCOMPARE(runTask(file->getTableDrafts(1)).value(5), u'[' + expected.join(u',') + u']');

        const TableCartDrafts saved = drafts();
        tableCartDraftsProvider.set(*_container, {}); // as a new start finds it
        runTask(loadPersistedTableDrafts(*_container));
        QCOMPARE(drafts(), saved);
        QVERIFY(!noting->readOn().isEmpty());
        QVERIFY(!noting->readOn().contains(QThread::currentThread()));
        _cart.reset();
        _container.reset(); // lets the file go
        runTask(file->close());
    }

    void storedLineForm() {
        CartItem line;
        line.lineId = QStringLiteral("12_base_no-addon");
        line.menuItem = richItem();
        line.unitPrice = 120;
        line.basePrice = 120;
        line.quantity = 1;
        const QJsonObject json = cartItemToJson(line);
        QCOMPARE(json.keys().size(), 11);
        QCOMPARE(json.value("variation_id").type(), QJsonValue::Null);
        QCOMPARE(json.value("source_round").type(), QJsonValue::Null);
        QCOMPARE(json.value("is_locked"), QJsonValue(false));
        QCOMPARE(json.value("menu_item").toObject(), richItem().toJson());
        QCOMPARE(cartItemFromJson(json), line);

        // A mark is no part of what the line is, but it is saved with it.
        for (const CartLineStoring& mark :
             {CartLineStoring{QStringLiteral("order-1"), 1}, CartLineStoring{"write-2", 1, 9, 3}}) {
            CartItem marked = line;
            marked.storing = mark;
            QCOMPARE(marked, line);
            const QJsonObject json = cartItemToJson(marked);
            QCOMPARE(json.value("storing_order_uuid"), QJsonValue(mark.writeId));
            QCOMPARE(json.value("storing_quantity"), QJsonValue(1));
            QCOMPARE(json.contains("storing_order_id"), mark.orderId.has_value());
            QCOMPARE(cartItemFromJson(json).storing, std::optional(mark));
        }
    }
};

VANDRELL_TEST_MAIN(TestTableCartDrafts)
#include "tst_table_cart_drafts.moc"
