// The logic behind the orders and payments screens, without widgets: the order history's
// paging and filters, the pills and table lookup, rounds, which actions an order offers, the
// payment arithmetic (checked against the stored payment) and the bill split arithmetic.
#include "local_db/local_db_fixture.h"
#include "pos_views/scripted_order_service.h"
#include "support/offline_test_setup.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QJsonArray>
#include <QSignalSpy>

#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "features/admin/providers/branch_provider.h"
#include "features/auth/providers/auth_provider.h"
#include "features/orders/controllers/bill_split_controller.h"
#include "features/orders/controllers/order_actions.h"
#include "features/orders/controllers/order_history_logic.h"
#include "features/orders/controllers/order_pills.h"
#include "features/orders/controllers/order_rounds.h"
#include "features/orders/controllers/orders_list_model.h"
#include "features/orders/controllers/payment_sheet_controller.h"
#include "features/orders/controllers/transfer_order_controller.h"
#include "features/orders/models/payment_settlement.h"
#include "features/pos/providers/offline_order_queue_provider.h"
#include "features/pos/providers/order_provider.h"

using namespace std::chrono_literals;

namespace {

// Builds an offline order with table "T1", total 100 and a fixed creation time; status and payment
// default to "Pending" and "Unpaid". Passing std::nullopt as payment gives an order with no
// payment status at all, which the "missing" pill row relies on.
OrderData order(qint64 id, const QString& status = QStringLiteral("Pending"),
                std::optional<QString> payment = QStringLiteral("Unpaid")) {
    OrderData o;
    o.id = id;
    o.isOffline = true;
    o.status = status;
    o.paymentStatus = payment;
    o.tableNumber = QStringLiteral("T1");
    o.totalPrice = 100;
    o.createdAt = QDateTime(QDate(2025, 12, 5), QTime(15, 45));
    return o;
}

// Ids count down from count to 1, so orders(3) lists ids 3, 2, 1 and orders(45) ends with id 1,
// which the paging test checks after the last page. Every order is otherwise identical, so lists
// differ only by id.
QList<OrderData> orders(int count) {
    QList<OrderData> list;
    for (int i = 0; i < count; ++i) {
        list << order(count - i);
    }
    return list;
}

// The subtotal is derived here as quantity times price, so line(1, 4, 2, 120) carries 240. The
// name comes from the menu item id, so two lines for the same dish share a name whatever their
// line ids.
OrderItemData line(qint64 id, qint64 menuItemId, int quantity, double price, int round = 1,
                   QList<QJsonObject> addons = {}) {
    OrderItemData item;
    item.id = id;
    item.menuItemId = menuItemId;
    item.name = QStringLiteral("Item %1").arg(menuItemId);
    item.quantity = quantity;
    item.price = price;
    item.lineSubtotal = quantity * price;
    item.round = round;
    item.addons = std::move(addons);
    return item;
}

// A QJsonValue::Undefined argument leaves its key out of the object entirely, while
// QJsonValue::Null stores an explicit JSON null. The quantity text and merge key tests depend on
// telling these two cases apart.
QJsonObject addon(const QJsonValue& id, const QJsonValue& perUnit, const QJsonValue& quantity,
                  const QString& name = QStringLiteral("Raita")) {
    QJsonObject a{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}};
    if (!perUnit.isUndefined()) {
        a.insert(QStringLiteral("quantity_per_unit"), perUnit);
    }
    if (!quantity.isUndefined()) {
        a.insert(QStringLiteral("quantity"), quantity);
    }
    return a;
}

// A listing whose every answer waits its own time, so that answers can overtake each other.
class TimedOrderService final : public OrderService {
public:
    // Built only by the provider override in init, which hands it the container's Ref.
    explicit TimedOrderService(Ref ref) : OrderService(ref, nullptr) {}
    // The whole listing that fetchOrders serves, twenty orders per page; init fills it with 45
    // orders.
    QList<OrderData> all;
    QList<std::chrono::milliseconds> delays; // taken in call order; none: at once
    // Every query is recorded before any wait, so a test can count requests even when their
    // answers are later dropped by the notifier.
    QList<OrderListQuery> queries;
    // Checked only after the delay, so a failing answer still arrives in its turn relative to the
    // other answers.
    bool failing = false;

    // Records the query, waits the next scripted delay, then either throws or answers one page cut
    // from all.
    QCoro::Task<OrderListing> fetchOrders(OrderListQuery query) override {
        queries << query;
        // Delays are consumed one per call: with {80ms, 10ms} the first call answers after the
        // second, which is how overtaking answers are staged.
        const auto delay = delays.isEmpty() ? 0ms : delays.takeFirst();
        if (delay.count() > 0) {
            co_await QCoro::sleepFor(delay);
        }
        if (failing) {
            throw std::runtime_error("offline");
        }
        OrderListing listing;
        listing.total = int(all.size());
        // The last page is the ceiling of size / 20 and never below 1: 45 orders give (45 + 19) /
        // 20 = 3, and an empty list still reports one page.
        listing.lastPage = std::max(1, int((all.size() + 19) / 20));
        // Pages are 1-based: page 3 takes mid(40, 20), which yields the remaining 5 orders, and a
        // page past the end yields an empty list.
        listing.orders = all.mid((query.page - 1) * 20, 20);
        // The search text marks the answer, so a test can tell refreshes apart.
        if (query.search) {
            // Only the copies in this page are marked, so all stays unchanged for later calls.
            for (OrderData& o : listing.orders) {
                o.guestName = query.search;
            }
        }
        co_return listing;
    }

    // Payments and splits that throw (as a failing database read would) after a short wait.
    bool throwingPayments = false;
    // Delegates to the real service unless throwingPayments is set. Otherwise it throws after 20
    // ms, so a caller's busy flag can be observed while the call is still pending.
    QCoro::Task<QJsonObject>
    completePayment(qint64 orderId, QString method, std::optional<double> tendered,
                    std::optional<QString> reference, std::optional<QString> type,
                    std::optional<double> value, std::optional<double> confirmedTotal) override {
        if (!throwingPayments) {
            co_return co_await OrderService::completePayment(orderId, method, tendered, reference,
                                                             type, value, confirmedTotal);
        }
        // The wait keeps the task suspended long enough for the test to check isProcessing before
        // the failure arrives.
        co_await QCoro::sleepFor(20ms);
        throw std::runtime_error("disk I/O error");
    }
    // Same pattern as completePayment: the real split creation, or a delayed throw when
    // throwingPayments is set.
    QCoro::Task<QJsonObject> createSplits(qint64 orderId, QString type,
                                          QList<QJsonObject> guests) override {
        if (!throwingPayments) {
            co_return co_await OrderService::createSplits(orderId, type, guests);
        }
        co_await QCoro::sleepFor(20ms);
        throw std::runtime_error("disk I/O error");
    }
    // Same pattern for paying one share of a split bill.
    QCoro::Task<QJsonObject> paySplit(qint64 orderId, qint64 splitId, QString method,
                                      std::optional<double> tendered,
                                      std::optional<QString> reference) override {
        if (!throwingPayments) {
            co_return co_await OrderService::paySplit(orderId, splitId, method, tendered,
                                                      reference);
        }
        co_await QCoro::sleepFor(20ms);
        throw std::runtime_error("disk I/O error");
    }
};

// Builds a PaymentForm from texts exactly as an operator would type them, spaces included; the
// reference defaults to empty.
PaymentForm form(const QString& method, const QString& type, const QString& discount,
                 const QString& tendered, const QString& reference = {}) {
    PaymentForm f;
    f.method = method;
    f.discountType = type;
    f.discountText = discount;
    f.tenderedText = tendered;
    f.referenceText = reference;
    return f;
}

} // namespace

// Each test slot gets a fresh container and service through init and cleanup. Helpers read the
// order history notifier anew each time, so they follow any invalidation.
class TestOrderLogic : public QObject {
    Q_OBJECT

    std::unique_ptr<ProviderContainer> _container;
    // Filled by the provider override in init. It is the same object the container holds, so tests
    // can script delays and failures on it directly.
    std::shared_ptr<TimedOrderService> _service;
    // One temporary directory for the whole test object; every init passes the same store.db path
    // inside it to the offline overrides.
    QTemporaryDir _storeDir;

    // Only valid between init and cleanup, while _container is set.
    ProviderContainer& c() { return *_container; }
    // Reads through the container on every call, so after an invalidation it returns the newly
    // built notifier rather than the old one.
    std::shared_ptr<OrderHistoryNotifier> history() { return c().read(orderHistoryProvider); }
    const OrderHistoryState& state() { return history()->state(); }

    // Polls the event loop until neither a refresh nor a next page is in flight, failing the test
    // on QTRY's timeout.
    void settle() { QTRY_VERIFY(!state().isLoading && !state().isLoadingMore); }

private Q_SLOTS:
    // Installs an order service override, builds the container and forces the service to exist
    // before filling it with orders.
    void init() {
        auto overrides = offlineTestOverrides(_storeDir.filePath("store.db"));
        // The factory captures a pointer to the member rather than this, and stores each service
        // it creates there.
        std::shared_ptr<TimedOrderService>* slot = &_service;
        overrides.push_back(orderServiceProvider.overrideWith([slot](Ref ref) {
            *slot = std::make_shared<TimedOrderService>(ref);
            return std::shared_ptr<OrderService>(*slot);
        }));
        // Overrides must be complete before the container is built, since providers resolve
        // against them.
        _container = std::make_unique<ProviderContainer>(overrides);
        // Reading the provider runs the factory now, so _service is set before the next line
        // dereferences it.
        c().read(orderServiceProvider);
        // 45 orders make three pages of 20, 20 and 5.
        _service->all = orders(45);
    }
    // The container is reset first so its providers release the service; then the test's own
    // reference is dropped.
    void cleanup() {
        _container.reset();
        _service.reset();
    }

    // ---- Order history ----

    void historyStartsWithYesterdayAndToday() {
        // A mid-afternoon time: the initial range must start at midnight regardless of the hour.
        const QDateTime now(QDate(2025, 12, 14), QTime(15, 30));
        const OrderHistoryState initial = OrderHistoryNotifier::initialState(now);
        QCOMPARE(initial.dateTo, QDateTime(QDate(2025, 12, 14), QTime(0, 0)));
        // 86400 seconds is one day, so the range covers yesterday and today.
        QCOMPARE(initial.dateFrom, QDateTime(QDate(2025, 12, 14), QTime(0, 0)).addSecs(-86400));
        QCOMPARE(initial.currentPage, 1);
        QCOMPARE(initial.lastPage, 1);

        // Created, it asks for page 1 of yesterday and today at once.
        settle();
        // The settle above first creates the notifier through history(), and its creation issues
        // exactly one fetch.
        QCOMPARE(_service->queries.size(), 1);
        const OrderListQuery first = _service->queries.first();
        QCOMPARE(first.page, 1);
        // The query's end date comes from the real clock, not from the fixed time passed to
        // initialState, because the container builds the notifier itself.
        QCOMPARE(first.dateTo, QDate::currentDate().toString(Qt::ISODate));
        QCOMPARE(first.dateFrom, state().dateFrom->date().toString(QStringLiteral("yyyy-MM-dd")));
        // No filter is set initially, so all three optional query fields are absent rather than
        // empty.
        QVERIFY(!first.status && !first.paymentStatus && !first.search);
    }

    // copyWith with an empty patch returns an equal state. A clear flag wins over a value given in
    // the same patch: statusFilter "Served" with clearStatusFilter yields no filter.
    void copyWithKeepsAndClears() {
        OrderHistoryState s;
        s.statusFilter = QStringLiteral("Pending");
        s.paymentStatusFilter = QStringLiteral("Paid");
        s.search = QStringLiteral("T1");
        QCOMPARE(s.copyWith({}), s);
        const OrderHistoryState cleared = s.copyWith({.statusFilter = QStringLiteral("Served"),
                                                      .clearStatusFilter = true,
                                                      .clearPaymentStatusFilter = true});
        QVERIFY(!cleared.statusFilter && !cleared.paymentStatusFilter);
        QCOMPARE(cleared.search, s.search);
        // An empty string is a value, not an absence: the search becomes an empty string instead
        // of keeping "T1".
        QCOMPARE(s.copyWith({.search = QString()}).search, std::optional<QString>(QString()));
    }

    void pagesAppendOnceAndStopAtTheEnd() {
        // Before the first answer both pages are 1: no next page.
        _service->delays = {30ms};
        // With current and last page both 1, the next-page request is refused. The single query
        // counted is the notifier's own initial refresh, which took the 30 ms delay.
        runTask(history()->fetchOrders(false));
        QCOMPARE(_service->queries.size(), 1);
        settle();
        // 20 orders and last page 3 come from the 45 orders served.
        QCOMPARE(state().orders.size(), 20);
        QCOMPARE(state().lastPage, 3);
        _service->queries.clear();

        // Two requests while the page loads: one page, appended once.
        _service->delays = {50ms};
        // The first next-page task is started but not awaited, so isLoadingMore is still set when
        // the second call arrives.
        auto first = history()->fetchOrders(false);
        QVERIFY(state().isLoadingMore);
        // A next-page request made while one is loading returns without asking the service.
        runTask(history()->fetchOrders(false));
        runTask(std::move(first));
        QCOMPARE(_service->queries.size(), 1);
        // Only one request went out, and it was for page 2.
        QCOMPARE(_service->queries.first().page, 2);
        QCOMPARE(state().orders.size(), 40);
        QCOMPARE(state().currentPage, 2);
        // Page 3 adds the remaining 5 orders; the last id is 1 because ids count down.
        runTask(history()->fetchOrders(false));
        QCOMPARE(state().orders.size(), 45);
        QCOMPARE(state().orders.last().id, 1);
        _service->queries.clear();
        runTask(history()->fetchOrders(false)); // the last page is loaded
        // currentPage now equals lastPage, so no query is made.
        QVERIFY(_service->queries.isEmpty());

        // A refresh starts over from page 1.
        runTask(history()->fetchOrders());
        QCOMPARE(state().orders.size(), 20);
        QCOMPARE(state().currentPage, 1);
        // After a refresh, paging resumes from page 2.
        runTask(history()->fetchOrders(false));
        QCOMPARE(state().orders.size(), 40);
    }

    void filtersAndTheirQueries() {
        settle();
        // A delay keeps the refresh pending, so the state can be checked before the answer
        // arrives.
        _service->delays = {20ms};
        // The filter is written into the state synchronously, then a refresh is started.
        history()->updateStatusFilter(QStringLiteral("Pending"));
        QCOMPARE(state().statusFilter, std::optional<QString>(QStringLiteral("Pending")));
        QVERIFY(state().isLoading); // the filter shows at once, the list follows
        settle();
        QCOMPARE(_service->queries.last().status,
                 std::optional<QString>(QStringLiteral("Pending")));
        history()->updatePaymentStatusFilter(QStringLiteral("Unpaid"));
        settle();
        QCOMPARE(_service->queries.last().paymentStatus,
                 std::optional<QString>(QStringLiteral("Unpaid")));
        history()->updateSearch(QStringLiteral("T4"));
        // std::nullopt means "no change": the earlier search "T4" is kept and sent.
        history()->updateSearch(std::nullopt); // keeps the search
        settle();
        QCOMPARE(_service->queries.last().search, std::optional<QString>(QStringLiteral("T4")));
        // An empty string is kept as a value and sent as an empty search, as the check below
        // shows.
        history()->updateSearch(QString());
        history()->updateStatusFilter(std::nullopt);
        history()->updatePaymentStatusFilter(std::nullopt);
        // The range is sent as date-only ISO text: midnight timestamps become yyyy-MM-dd strings.
        history()->updateDateRange(QDateTime(QDate(2025, 11, 1), QTime(0, 0)),
                                   QDateTime(QDate(2025, 11, 30), QTime(0, 0)));
        settle();
        // Several refreshes may have gone out; only the last query reflects every change.
        const OrderListQuery last = _service->queries.last();
        QCOMPARE(last.search, std::optional<QString>(QString()));
        QVERIFY(!last.status && !last.paymentStatus);
        QCOMPARE(last.dateFrom, std::optional<QString>(QStringLiteral("2025-11-01")));
        QCOMPARE(last.dateTo, std::optional<QString>(QStringLiteral("2025-11-30")));
    }

    void newerRefreshWinsAndStalePagesAreDropped() {
        settle();
        // The first refresh answers after the second: its answer is dropped.
        _service->delays = {80ms, 10ms};
        history()->updateSearch(QStringLiteral("old"));
        history()->updateSearch(QStringLiteral("new"));
        QTRY_COMPARE(_service->queries.size(), 3);
        // Waits past the 80 ms so the stale answer has arrived and can be seen to be dropped.
        QTest::qWait(150);
        QVERIFY(!state().isLoading);
        // TimedOrderService marks each order with the search text, so "new" proves the later
        // refresh's answer is the one shown.
        QCOMPARE(state().orders.first().guestName, std::optional<QString>(QStringLiteral("new")));

        // A next page that answers after a refresh began is not appended to the new list.
        _service->delays = {60ms, 10ms};
        // Page 2 is requested before the refresh begins.
        auto page = history()->fetchOrders(false);
        auto refresh = history()->fetchOrders();
        runTask(std::move(refresh));
        // The page's late answer belongs to the list the refresh replaced, so it is not appended:
        // 20 orders on page 1 remain.
        runTask(std::move(page));
        QCOMPARE(state().orders.size(), 20);
        QCOMPARE(state().currentPage, 1);
        QVERIFY(!state().isLoadingMore);
    }

    // The history refreshes when the current branch or the offline sync tick changes, and only
    // when the value actually changes.
    void branchChangesAndSyncTicksRefresh() {
        settle();
        const qsizetype before = _service->queries.size();
        Branch branch;
        branch.id = 2;
        branch.name = QStringLiteral("Second");
        // A new branch id triggers exactly one new query.
        currentBranchProvider.set(c(), branch);
        settle();
        QCOMPARE(_service->queries.size(), before + 1);
        offlineOrderSyncTickProvider.set(c(), 1);
        settle();
        QCOMPARE(_service->queries.size(), before + 2);
        // Setting the tick to the value it already holds causes no refresh.
        offlineOrderSyncTickProvider.set(c(), 1); // no change, no refresh
        settle();
        QCOMPARE(_service->queries.size(), before + 2);
    }

    void failedLoadsFallBackAndClearTheirFlags() {
        settle();
        // Loads page 2, giving 40 orders before failures start.
        runTask(history()->fetchOrders(false));
        QCOMPARE(state().orders.size(), 40);
        _service->failing = true;
        // A failed next page only ends the load.
        runTask(history()->fetchOrders(false));
        QCOMPARE(state().orders.size(), 40);
        QCOMPARE(state().currentPage, 2);
        QVERIFY(!state().isLoadingMore);
        // A failed refresh keeps what is shown (the connected-mode store holds nothing here).
        runTask(history()->fetchOrders());
        QCOMPARE(state().orders.size(), 40);
        QCOMPARE(state().currentPage, 1);
        QVERIFY(!state().isLoading);
        QCOMPARE(state().lastPage, 3);
        QCOMPARE(state().loadError, std::optional<QString>(QStringLiteral("offline")));
        // Under new filters the list shown answers none of them: only what stands in is listed.
        history()->updateSearch(QStringLiteral("kadai"));
        settle();
        QVERIFY(state().orders.isEmpty());
        QCOMPARE(state().loadError, std::optional<QString>(QStringLiteral("offline")));
        // An answer clears the failure.
        _service->failing = false;
        // A successful refresh replaces the list with page 1 and clears loadError.
        runTask(history()->fetchOrders());
        QCOMPARE(state().orders.size(), 20);
        QVERIFY(!state().loadError);
    }

    // Invalidating the provider throws the notifier away, so the next read builds one with the
    // initial state and no status filter.
    void invalidationStartsAfresh() {
        settle();
        history()->updateStatusFilter(QStringLiteral("Served"));
        settle();
        const auto before = history();
        c().invalidate(orderHistoryProvider);
        QVERIFY(history() != before);
        QVERIFY(!state().statusFilter);
        // Lets the new notifier's first fetch finish before cleanup tears down the container.
        settle();
    }

    void listHelpers() {
        OrderHistoryState s;
        // With no range the date button shows no text.
        QCOMPARE(OrderHistoryLogic::dateButtonText(s), QString());
        s.dateFrom = QDateTime(QDate(2025, 12, 12), QTime(0, 0));
        s.dateTo = QDateTime(QDate(2025, 12, 14), QTime(0, 0));
        // With a range, only its start is shown, as an abbreviated month and day.
        QCOMPARE(OrderHistoryLogic::dateButtonText(s), QStringLiteral("Dec 12"));
        OrderData o = order(3);
        o.items = {line(1, 1, 1, 10), line(2, 2, 1, 10), line(3, 3, 1, 10)};
        // The subtitle joins the creation time in 12-hour form with AM/PM and the number of lines,
        // here 3 items.
        QCOMPARE(OrderHistoryLogic::tileSubtitle(o), QStringLiteral("Dec 05, 03:45 PM · 3 items"));
        // nearEnd counts 800 of 1000 as near and 799 as not; that is the boundary shown by these
        // two checks.
        QVERIFY(OrderHistoryLogic::nearEnd(800, 1000));
        QVERIFY(!OrderHistoryLogic::nearEnd(799, 1000));
        const QList<OrderData> shown = orders(3);
        // When the shown list leads the new one unchanged, all 3 shown rows are kept.
        QCOMPARE(OrderHistoryLogic::keptPrefix(shown, shown + orders(2)), 3);
        QList<OrderData> changed = shown;
        changed[1].status = QStringLiteral("Served");
        // A change to any shown order keeps nothing, even though the first row still matches.
        QCOMPARE(OrderHistoryLogic::keptPrefix(shown, changed), 0);
    }

    // The Orders list's rows: a next page is inserted after the listed rows, a changed listed
    // order starts the list anew, and a selection changes the rows it leaves and reaches.
    void ordersListModelFollowsTheHistory() {
        OrdersListModel model;
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Ids 3, 2, 1 sit in rows 0, 1, 2.
        const QList<OrderData> page = orders(3); // ids 3, 2, 1
        // An empty model leads any list.
        QVERIFY(model.leads(page));
        model.setOrders(page);
        // The revision of row 0 is kept to see whether an append redraws existing rows.
        const quint64 firstRevision = model.revision(0);
        const QList<OrderData> twoPages = page + QList<OrderData>{order(11), order(10)};
        QVERIFY(model.leads(twoPages));
        // Only rows beyond the current count are inserted, in one signal covering rows 3 to 4.
        model.append(twoPages);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.at(0).at(1).toInt(), 3);
        QCOMPARE(inserted.at(0).at(2).toInt(), 4);
        QCOMPARE(model.rowCount(), 5);
        // The existing rows were left alone, so their revision is unchanged.
        QCOMPARE(model.revision(0), firstRevision);
        QList<OrderData> edited = twoPages;
        edited[1].status = QStringLiteral("Served");
        // An edited shown order means the model no longer leads, so the list must be set anew.
        QVERIFY(!model.leads(edited));
        // A list shorter than the rows shown does not lead either.
        QVERIFY(!model.leads(page));

        // Selection is by order id. Id 10 sits in row 4, and moving to id 2 in row 1 signals both
        // rows. Repeating the same selection signals nothing, hence rows 4, 4, 1.
        model.setSelected(10);
        model.setSelected(2);
        model.setSelected(2);
        QList<int> rows;
        for (const QList<QVariant>& signal : std::as_const(changed)) {
            rows << signal.at(0).value<QModelIndex>().row();
        }
        QCOMPARE(rows, (QList<int>{4, 4, 1}));
        QVERIFY(model.isSelected(1) && !model.isSelected(4));
        QVERIFY(model.index(1).data(OrdersListModel::SelectedRole).toBool());
        // A new list keeps the selection with its order, on rows shown anew.
        model.setOrders(orders(2));
        QVERIFY(model.isSelected(0));
        QVERIFY(model.revision(0) != firstRevision);
    }

    // ---- Pills and the table lookup ----

    void paymentPills_data() {
        // Payment status text is compared trimmed and without regard to case. A cancelled order
        // shows no payment pill even when unpaid.
        QTest::addColumn<std::optional<QString>>("payment");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("badge");
        const QColor red(0xEF, 0x44, 0x44);
        const QColor orange(0xFF, 0x98, 0x00);
        QTest::newRow("Paid") << std::optional<QString>(QStringLiteral("Paid")) << "Completed"
                              << true << "PAID" << red << false;
        QTest::newRow("paid lower case") << std::optional<QString>(QStringLiteral(" paid "))
                                         << "Served" << true << "PAID" << red << false;
        QTest::newRow("partial") << std::optional<QString>(QStringLiteral(" PaRtial ")) << "Served"
                                 << false << "PARTIAL" << orange << true;
        QTest::newRow("unpaid") << std::optional<QString>(QStringLiteral("Unpaid")) << "Pending"
                                << false << "UNPAID" << red << true;
        QTest::newRow("missing") << std::optional<QString>() << "Pending" << false << "UNPAID"
                                 << red << true;
        QTest::newRow("cancelled unpaid") << std::optional<QString>(QStringLiteral("Unpaid"))
                                          << " Cancelled " << false << "UNPAID" << red << false;
    }
    void paymentPills() {
        QFETCH(std::optional<QString>, payment);
        QFETCH(QString, status);
        QFETCH(bool, complete);
        QFETCH(QString, label);
        QFETCH(QColor, color);
        QFETCH(bool, badge);
        // Builds the order with the row's status and payment status; the other fields come from
        // the order helper.
        const OrderData o = order(1, status, payment);
        // The same order is run through all four pill functions, so they stay consistent with one
        // another.
        QCOMPARE(OrderPills::_isPaymentComplete(o), complete);
        QCOMPARE(OrderPills::_paymentStatusLabel(o), label);
        QCOMPARE(OrderPills::_paymentStatusColor(o), color);
        QCOMPARE(OrderPills::_showsPaymentPill(o), badge);
    }

    void statusColours() {
        // Status names match without regard to case: "PENDING" and "preparing" still get their
        // colours.
        QCOMPARE(OrderPills::_statusColor(QStringLiteral("PENDING")), QColor(0xF5, 0x9E, 0x0B));
        QCOMPARE(OrderPills::_statusColor(QStringLiteral("preparing")), QColor(0x3B, 0x82, 0xF6));
        QCOMPARE(OrderPills::_statusColor(QStringLiteral("Served")), QColor(0x10, 0xB9, 0x81));
        QCOMPARE(OrderPills::_statusColor(QStringLiteral("Completed")), QColor(0x63, 0x66, 0xF1));
        QCOMPARE(OrderPills::_statusColor(QStringLiteral("Cancelled")), QColor(0xEF, 0x44, 0x44));
        // A status outside the known set falls back to the theme's secondary text colour.
        QCOMPARE(OrderPills::_statusColor(QStringLiteral("On hold")), AppTheme::textSecondary());
    }

    void orderTablesAreFoundByTheirNumberExactlyFirst() {
        RestaurantTable t1;
        t1.id = 7;
        t1.tableNumber = QStringLiteral("T1");
        RestaurantTable lower = t1;
        lower.id = 8;
        lower.tableNumber = QStringLiteral("t1");
        bool failing = false;
        // The provider lists the lower-case table first, so an exact match has to win over list
        // order.
        ProviderContainer container({tablesProvider.overrideWith(
            [&failing, t1, lower](Ref) -> QCoro::Task<QList<RestaurantTable>> {
                if (failing) {
                    throw std::runtime_error("no tables");
                }
                co_return QList<RestaurantTable>{lower, t1};
            })});
        OrderData o = order(1);
        // The exact "T1" picks id 7, although "t1" comes earlier in the list.
        QCOMPARE(runTask(OrderPills::_resolveOrderTable(container, o)).id, 7);
        // Else the number as tables are told apart: trimmed, without regard to case.
        o.tableNumber = QStringLiteral(" T1 ");
        // With no exact match, the trimmed, case-insensitive comparison finds the first such table
        // in list order, id 8.
        QCOMPARE(runTask(OrderPills::_resolveOrderTable(container, o)).id, 8);
        o.tableNumber = QStringLiteral("T11");
        // An unknown number yields a placeholder with id 0 that keeps the number given, is marked
        // "Occupied" and has capacity 0.
        const RestaurantTable unknown = runTask(OrderPills::_resolveOrderTable(container, o));
        QCOMPARE(unknown.id, 0);
        QCOMPARE(unknown.tableNumber, QStringLiteral("T11"));
        QCOMPARE(unknown.status, QStringLiteral("Occupied"));
        QCOMPARE(unknown.capacity, 0);
        // A blank number matches nothing and also yields the placeholder.
        o.tableNumber = QStringLiteral("   ");
        QCOMPARE(runTask(OrderPills::_resolveOrderTable(container, o)).id, 0);
        o.tableNumber.reset();
        // An order without a table number gets a placeholder with an empty number.
        QCOMPARE(runTask(OrderPills::_resolveOrderTable(container, o)).tableNumber, QString());
        // A list that fails to load counts as an empty one.
        failing = true;
        // This container's provider always throws; the lookup treats the failure as an empty table
        // list and returns the placeholder.
        ProviderContainer failed({tablesProvider.overrideWith(
            [](Ref) -> QCoro::Task<QList<RestaurantTable>> { throw std::runtime_error("down"); })});
        o.tableNumber = QStringLiteral("T1");
        QCOMPARE(runTask(OrderPills::_resolveOrderTable(failed, o)).id, 0);
    }

    // ---- Rounds ----

    void roundGrouping() {
        // No lines give no groups.
        QVERIFY(OrderRounds::_groupOrderItemsByRound({}).isEmpty());
        // Rounds below 1 join round 1; rounds come out ascending, the highest is the latest.
        const QList<OrderRoundGroup> groups =
            OrderRounds::_groupOrderItemsByRound({line(1, 1, 1, 10, 5), line(2, 2, 1, 10, 0),
                                                  line(3, 3, 1, 10, -2), line(4, 4, 1, 10, 2)});
        // Rounds 5, 0, -2 and 2: 0 and -2 join round 1 with two items, so three groups remain,
        // ordered 1, 2, 5, and only round 5 is latest.
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups.at(0).round, 1);
        QCOMPARE(groups.at(0).items.size(), 2);
        QCOMPARE(groups.at(1).round, 2);
        QCOMPARE(groups.at(2).round, 5);
        QVERIFY(groups.at(2).isLatest && !groups.at(0).isLatest);
        // A single group is the latest, whatever its round number.
        const QList<OrderRoundGroup> single =
            OrderRounds::_groupOrderItemsByRound({line(1, 1, 1, 10, 3)});
        QCOMPARE(single.size(), 1);
        QVERIFY(single.first().isLatest);
    }

    void mergeKeys_data() {
        QTest::addColumn<OrderItemData>("item");
        QTest::addColumn<QString>("key");
        // The key is menu item id, the variation id or "base", the price, and then the add-ons; a
        // line without add-ons ends with a bare colon.
        QTest::newRow("plain") << line(1, 4, 2, 120) << "4:base:120:";
        OrderItemData variation = line(1, 4, 1, 99.5);
        variation.menuItemVariationId = 52;
        QTest::newRow("variation") << variation << "4:52:99.5:";
        // Add-ons become id:quantity pairs. Id 3 has no per-unit value and quantity 1, giving 3:1.
        // Id 12 with per-unit 2 gives 12:2, because per-unit wins over quantity. An object with
        // only menu_item_id 5 gives 5:1. Sorted as text, "12" comes before "3" and "5".
        QTest::newRow("add-ons sorted as text")
            << line(1, 4, 1, 10, 1,
                    {addon(3, QJsonValue::Undefined, 1), addon(12, 2, 4),
                     QJsonObject{{QStringLiteral("menu_item_id"), 5}}})
            << "4:base:10:12:2|3:1|5:1";
    }
    // Compares the key computed for each row's line with the expected text.
    void mergeKeys() {
        QFETCH(OrderItemData, item);
        QFETCH(QString, key);
        QCOMPARE(OrderRounds::_orderItemMergeKey(item), key);
    }

    void mergingWithinRounds() {
        // Same dish and price as the others, but a variation id gives it its own key.
        OrderItemData withVariation = line(5, 4, 1, 120);
        withVariation.menuItemVariationId = 52;
        const QList<OrderItemData> lines{
            line(1, 4, 2, 120, 1, {addon(3, 1, 1), addon(9, 1, 1)}),
            line(2, 4, 1, 120, 1, {addon(9, 1, 1), addon(3, 1, 1, QStringLiteral("Other"))}),
            line(3, 4, 1, 120, 2, {addon(3, 1, 1), addon(9, 1, 1)}),
            line(4, 4, 1, 125, 1),
            withVariation,
            line(6, 4, 1, 120, 1, {addon(3, 2, 1), addon(9, 1, 1)})};
        const QList<OrderRoundGroup> groups = OrderRounds::_groupOrderItemsByRound(lines);
        QCOMPARE(groups.size(), 2);
        const QList<OrderItemData>& first = groups.at(0).items;
        QCOMPARE(first.size(), 4); // merged 1+2; price 125; variation; add-on quantity 2
        QCOMPARE(first.at(0).id, 1);
        QCOMPARE(first.at(0).quantity, 3);
        QCOMPARE(first.at(0).lineSubtotal, 360.0);
        QCOMPARE(first.at(0).price, 120.0);
        QCOMPARE(first.at(0).addons.at(0).value("name").toString(), QStringLiteral("Raita"));
        QCOMPARE(first.at(1).id, 4);
        QCOMPARE(first.at(2).id, 5);
        QCOMPARE(first.at(3).id, 6);
        QCOMPARE(groups.at(1).items.size(), 1); // the same dish in round 2 stays apart
        // Grouping works on copies, so the input list keeps its quantity of 2.
        QCOMPARE(lines.at(0).quantity, 2);      // the order's own lines are untouched
    }

    void addonAndSplitQuantityTexts() {
        // Per-unit quantity wins over the total: per-unit 2 with quantity 4 reads "2".
        QCOMPARE(OrderRounds::addonQuantityText(addon(1, 2, 4)), QStringLiteral("2"));
        // A null per-unit value falls back to the quantity, 4.
        QCOMPARE(OrderRounds::addonQuantityText(addon(1, QJsonValue::Null, 4)),
                 QStringLiteral("4"));
        // An add-on with neither field counts as 1.
        QCOMPARE(OrderRounds::addonQuantityText(QJsonObject{}), QStringLiteral("1"));
        // Fractions keep their decimals.
        QCOMPARE(OrderRounds::addonQuantityText(addon(1, 1.5, QJsonValue::Undefined)),
                 QStringLiteral("1.5"));
        // At most two decimals with trailing zeros dropped: 0.333 and one third both give "0.33",
        // and 0.999 rounds up to "1".
        const QList<std::pair<double, QString>> cases{
            {1, "1"},        {3, "3"},          {0.5, "0.5"},   {2.1, "2.1"}, {1.25, "1.25"},
            {0.333, "0.33"}, {1.0 / 3, "0.33"}, {0.25, "0.25"}, {1.5, "1.5"}, {0.999, "1"}};
        for (const auto& [quantity, text] : cases) {
            QCOMPARE(OrderRounds::_formatSplitQuantity(quantity), text);
        }
    }

    // ---- Which actions an order offers ----

    void actionVisibility_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<std::optional<QString>>("payment");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<std::optional<QString>>("table");
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<QStringList>("roles");
        // edit, pay, split, panel transfer, card transfer, status actions, next, cancel
        QTest::addColumn<QString>("expected");
        // op holds manage_pos only; kds adds view_kds; admin is the super_admin role.
        const QStringList op{"manage_pos"};
        const QStringList kds{"manage_pos", "view_kds"};
        const QStringList admin{"super_admin"};
        const std::optional<QString> unpaid(QStringLiteral("Unpaid"));
        const std::optional<QString> t1(QStringLiteral("T1"));
        // Offline, pending, unpaid, with a table: edit, pay and card transfer. Without view_kds no
        // status actions show.
        QTest::newRow("operator, pending unpaid")
            << "Pending" << unpaid << true << t1 << op << admin << "edit pay - - card - - -";
        // A paid order offers nothing, with the payment status trimmed and compared without regard
        // to case.
        QTest::newRow("paid exactly") << "Completed" << std::optional<QString>("Paid") << true << t1
                                      << op << admin << "- - - - - - - -";
        QTest::newRow("paid lower case is paid too")
            << "Served" << std::optional<QString>(" paid ") << true << t1 << op << admin
            << "- - - - - - - -";
        // A cancelled order offers nothing, even to a kitchen user.
        QTest::newRow("cancelled unpaid")
            << "Cancelled" << unpaid << true << t1 << kds << admin << "- - - - - - - -";
        // With no table number, the card transfer is hidden.
        QTest::newRow("takeaway") << "Pending" << unpaid << true << std::optional<QString>() << op
                                  << admin << "edit pay - - - - - -";
        // Only this non-offline row shows split and panel transfer. A blank table number still
        // shows the card transfer here.
        QTest::newRow("backend order, blank table")
            << "Preparing" << unpaid << false << std::optional<QString>(QStringLiteral(" ")) << op
            << admin << "edit pay split panel card - - -";
        // Status matching ignores case: "pending" moves on to Preparing, and super_admin may
        // cancel.
        QTest::newRow("kitchen user, pending") << "pending" << unpaid << true << t1 << kds << admin
                                               << "edit pay - - card status Preparing cancel";
        // The waiter role loses cancel; after Preparing, the next status is Served.
        QTest::newRow("waiter may not cancel")
            << "Preparing" << unpaid << true << t1 << kds << QStringList{"waiter"}
            << "edit pay - - card status Served -";
        // A served order that is unpaid has status actions but no next status.
        QTest::newRow("served, not paid: no next")
            << "Served" << unpaid << true << t1 << kds << admin << "edit pay - - card status - -";
        // Once served and paid, only the status action to Completed is left.
        QTest::newRow("served and paid: completed")
            << "Served" << std::optional<QString>("Paid") << true << t1 << kds << admin
            << "- - - - - status Completed -";
        // An unknown status gets status actions but no next step.
        QTest::newRow("unknown status")
            << "On hold" << unpaid << true << t1 << kds << admin << "edit pay - - card status - -";
        // Without manage_pos, edit disappears while pay and card transfer remain.
        QTest::newRow("no manage_pos") << "Pending" << unpaid << true << t1 << QStringList{}
                                       << admin << "- pay - - card - - -";
    }
    void actionVisibility() {
        QFETCH(QString, status);
        QFETCH(std::optional<QString>, payment);
        QFETCH(bool, offline);
        QFETCH(std::optional<QString>, table);
        QFETCH(QStringList, permissions);
        QFETCH(QStringList, roles);
        QFETCH(QString, expected);
        OrderData o = order(1, status, payment);
        o.isOffline = offline;
        o.tableNumber = table;
        User user;
        user.permissions = permissions;
        user.roles = roles;
        // Permissions are derived once from the user's permissions and roles, then passed to each
        // check.
        const OrderPermissions p = OrderPermissions::of(user);
        // Eight tokens in the order of the expected column; the next status and cancel are only
        // counted when status actions show.
        const QStringList shown{
            OrderActions::showsEdit(o, p) ? "edit" : "-",
            OrderActions::showsPay(o) ? "pay" : "-",
            OrderActions::showsSplit(o) ? "split" : "-",
            OrderActions::showsPanelTransfer(o) ? "panel" : "-",
            OrderActions::showsCardTransfer(o) ? "card" : "-",
            OrderActions::showsStatusActions(o, p) ? "status" : "-",
            OrderActions::showsStatusActions(o, p) ? OrderActions::nextStatus(o).value_or("-")
                                                   : "-",
            OrderActions::showsStatusActions(o, p) && OrderActions::showsCancel(o, p) ? "cancel"
                                                                                      : "-"};
        QCOMPARE(shown.join(u' '), expected);
        // No user at all yields default permissions.
        QCOMPARE(OrderPermissions::of(std::nullopt), OrderPermissions{});
    }

    // ---- Payment ----

    void paymentFigures_data() {
        QTest::addColumn<double>("total");
        QTest::addColumn<PaymentForm>("input");
        QTest::addColumn<QString>("error");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("payable");
        QTest::addColumn<bool>("tender");
        QTest::addColumn<double>("change"); // -1: none
        const QString invalid = QStringLiteral("Enter a valid discount value.");
        // Payable is rounded to two places: 250.004 becomes 250.0. With no discount there is cash
        // to tender but no change.
        QTest::newRow("no discount")
            << 250.004 << form("Cash", "percentage", "", "") << "" << 0.0 << 250.0 << true << -1.0;
        // Zero, negative, non-numeric, infinite and overflowing texts are all refused with the
        // same message and leave the discount at 0.
        for (const char* text : {"0", "-5", "abc", "NaN", "Infinity", "-inf", "1e999"}) {
            QTest::addRow("discount '%s'", text) << 250.0 << form("Cash", "percentage", text, "")
                                                 << invalid << 0.0 << 250.0 << true << -1.0;
        }
        // The text is trimmed. 10 % of 472.5 is 47.25, payable 425.25, and 500 tendered gives
        // 74.75 change.
        QTest::newRow("10 percent with change")
            << 472.5 << form("Cash", "percentage", " 10 ", "500") << "" << 47.25 << 425.25 << true
            << 74.75;
        // A 100 % discount leaves nothing to pay, so the tender field is hidden and there is no
        // change.
        QTest::newRow("100 percent") << 250.0 << form("Cash", "percentage", "100", "500") << ""
                                     << 250.0 << 0.0 << false << -1.0;
        // Above 100 % is refused and the full total stays payable.
        QTest::newRow("100.01 percent")
            << 250.0 << form("Cash", "percentage", "100.01", "")
            << "Discount percentage cannot exceed 100%." << 0.0 << 250.0 << true << -1.0;
        // A fixed discount 0.009 over the total is accepted and treated as the whole 250.
        QTest::newRow("fixed just over, allowed")
            << 250.0 << form("Cash", "fixed", "250.009", "") << "" << 250.0 << 0.0 << false << -1.0;
        // 0.01 over the total is refused.
        QTest::newRow("fixed too much")
            << 250.0 << form("Cash", "fixed", "250.01", "")
            << "Fixed discount cannot exceed the remaining amount." << 0.0 << 250.0 << true << -1.0;
        // 33.335 % of 100 is 33.335, rounded up to 33.34, leaving 66.66. Card hides the tender.
        QTest::newRow("thirds round like the store")
            << 100.0 << form("Card", "percentage", "33.335", "") << "" << 33.34 << 66.66 << false
            << -1.0;
        // A tender that is not a number gives no change.
        QTest::newRow("tendered NaN")
            << 250.0 << form("Cash", "fixed", "", "NaN") << "" << 0.0 << 250.0 << true << -1.0;
        // An absurdly large tender also shows no change.
        QTest::newRow("tendered 1e99: no change box")
            << 250.0 << form("Cash", "fixed", "", "1e99") << "" << 0.0 << 250.0 << true << -1.0;
        // Card payments hide the tender even when a tender text is present.
        QTest::newRow("card hides the tender")
            << 250.0 << form("Card", "fixed", "", "500") << "" << 0.0 << 250.0 << false << -1.0;
    }
    void paymentFigures() {
        QFETCH(double, total);
        QFETCH(PaymentForm, input);
        QFETCH(QString, error);
        QFETCH(double, discount);
        QFETCH(double, payable);
        QFETCH(bool, tender);
        QFETCH(double, change);
        OrderData o = order(1);
        o.totalPrice = total;
        // All the figures come from one call on the order and the form.
        const PaymentFigures figures = PaymentFigures::of(o, input);
        QCOMPARE(figures.discountError.value_or(QString()), error);
        QCOMPARE(figures.discount, discount);
        QCOMPARE(figures.payable, payable);
        QCOMPARE(figures.showsTender, tender);
        QCOMPARE(figures.change.value_or(-1), change);
    }

    void paymentRequests_data() {
        QTest::addColumn<PaymentForm>("input");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<std::optional<double>>("tendered");
        QTest::addColumn<std::optional<QString>>("reference");
        QTest::addColumn<std::optional<QString>>("type");
        QTest::addColumn<std::optional<double>>("value");
        const std::optional<double> none;
        const std::optional<QString> noText;
        // Every row runs against a total of 250, so 200 tendered is short and refused.
        QTest::newRow("short tender")
            << form("Cash", "percentage", "", "200")
            << "Tendered amount is less than remaining amount" << none << noText << noText << none;
        QTest::newRow("bad discount")
            << form("Cash", "fixed", "x", "") << "Enter a valid discount value." << none << noText
            << noText << none;
        // The tendered amount is sent as typed; no discount means no type or value is sent.
        QTest::newRow("cash with change") << form("Cash", "percentage", "", "500") << ""
                                          << std::optional<double>(500) << noText << noText << none;
        const QString tenderRange =
            QStringLiteral("Enter an amount tendered from 0 to 1,00,00,000 rupees.");
        // Tendered amounts must lie from 0 to 10,000,000, printed with Indian digit grouping.
        // Above the top, negative and overflowing texts are refused.
        for (const char* text : {"1e99", "10000000.01", "-5", "1e999"}) {
            QTest::addRow("tendered %s", text) << form("Cash", "percentage", "", text)
                                               << tenderRange << none << noText << noText << none;
        }
        // The top itself is accepted.
        QTest::newRow("tendered at the top")
            << form("Cash", "percentage", "", "10000000") << "" << std::optional<double>(1e7)
            << noText << noText << none;
        // Cash with nothing tendered is allowed and sends no amount.
        QTest::newRow("cash, nothing tendered")
            << form("Cash", "percentage", "", "") << "" << none << noText << noText << none;
        // Card drops the typed tender, and the reference is sent untrimmed, even if it is only
        // spaces.
        QTest::newRow("card keeps no tender, sends the reference as typed")
            << form("Card", "percentage", "", "500", "  ") << "" << none
            << std::optional<QString>(QStringLiteral("  ")) << noText << none;
        // The discount text is trimmed and parsed to 20, and sent together with its type.
        QTest::newRow("discount sent with its type")
            << form("UPI", "fixed", " 20 ", "", "R-1") << "" << none
            << std::optional<QString>(QStringLiteral("R-1"))
            << std::optional<QString>(QStringLiteral("fixed")) << std::optional<double>(20);
        // When the discount covers everything, the typed 300 is not sent as a tender.
        QTest::newRow("full discount: no tender")
            << form("Cash", "percentage", "100", "300") << "" << none << noText
            << std::optional<QString>(QStringLiteral("percentage")) << std::optional<double>(100);
    }
    void paymentRequests() {
        QFETCH(PaymentForm, input);
        QFETCH(QString, refusal);
        QFETCH(std::optional<double>, tendered);
        QFETCH(std::optional<QString>, reference);
        QFETCH(std::optional<QString>, type);
        QFETCH(std::optional<double>, value);
        OrderData o = order(9);
        o.totalPrice = 250;
        // The controller is fed each field through its setters, as the sheet would be, on order 9
        // with a total of 250.
        PaymentSheetController controller(c(), o);
        controller.setMethod(input.method);
        controller.setDiscountType(input.discountType);
        controller.setDiscountText(input.discountText);
        controller.setTenderedText(input.tenderedText);
        controller.setReferenceText(input.referenceText);
        ScreenMessage message;
        // On refusal, buildRequest fills message and returns no request.
        const std::optional<PaymentRequest> request = controller.buildRequest(&message);
        QCOMPARE(message.text, refusal);
        // A request exists exactly when there is no refusal text.
        QCOMPARE(request.has_value(), refusal.isEmpty());
        if (request) {
            QCOMPARE(request->orderId, 9);
            QCOMPARE(request->method, input.method);
            QCOMPARE(request->amountTendered, tendered);
            QCOMPARE(request->transactionId, reference);
            QCOMPARE(request->discountType, type);
            QCOMPARE(request->discountValue, value);
        }
    }

    // A payment or split that throws is reported, and its busy flag ends with it.
    void thrownPaymentsEndTheirBusyFlags() {
        // From here on, payment, split and share calls throw after their 20 ms wait.
        _service->throwingPayments = true;
        OrderData o = order(4);
        o.totalPrice = 100;
        PaymentSheetController payment(c(), o);
        // The task is started but not awaited, so the busy flag can be checked mid-call.
        auto paying = payment.confirm();
        QVERIFY(payment.isProcessing());
        const PaymentOutcome paid = runTask(std::move(paying));
        QVERIFY(!payment.isProcessing());
        QCOMPARE(paid.kind, PaymentOutcome::Kind::failed);
        // The failure message is a fixed prefix followed by the exception's text.
        QCOMPARE(paid.message.text, QStringLiteral("Could not save the payment: disk I/O error"));
        QCOMPARE(paid.message.tone, MessageTone::error);

        BillSplitController split(c(), o);
        split.chooseMode(QStringLiteral("equal"));
        // Split creation is started the same way, and its busy flag is checked before the throw.
        auto creating = split.createSplits();
        QVERIFY(split.isProcessing());
        QCOMPARE(runTask(std::move(creating)),
                 std::optional<QString>(QStringLiteral("Failed to create splits: disk I/O error")));
        QVERIFY(!split.isProcessing());
        // A failed creation leaves the controller on the configure step.
        QVERIFY(split.step() == SplitStep::configure);

        BillSplitData share;
        share.id = 3;
        share.amount = 50;
        // Paying one share by card with a reference also fails; no split comes back, only the
        // message.
        const SharePaymentOutcome shared = runTask(paySplitShare(
            c(), o.id, share, QStringLiteral("Card"), QString(), QStringLiteral("TX1")));
        QVERIFY(!shared.split);
        QCOMPARE(shared.message->text,
                 QStringLiteral("Could not save the payment: disk I/O error"));
        // Cash beyond any bill is refused before anything is asked.
        const SharePaymentOutcome huge = runTask(
            paySplitShare(c(), o.id, share, QStringLiteral("Cash"), QStringLiteral("1e308"), {}));
        QVERIFY(!huge.split);
        QCOMPARE(huge.message->text,
                 QStringLiteral("Enter an amount tendered from 0 to 1,00,00,000 rupees."));
    }

    void quickAmountsAndMessages() {
        OrderData o = order(1);
        o.totalPrice = 472.5;
        PaymentSheetController controller(c(), o);
        // A 10 % discount on 472.5 leaves 425.25 to pay.
        controller.setDiscountText(QStringLiteral("10"));
        // A quick amount writes its value into the tender text.
        controller.chooseQuickAmount(500);
        QCOMPARE(controller.form().tenderedText, QStringLiteral("500"));
        // The exact amount is the payable after the discount, not the order total.
        controller.chooseExactAmount();
        QCOMPARE(controller.form().tenderedText, QStringLiteral("425.25"));
        // Positive change is named in the message.
        QCOMPARE(PaymentSheetController::successMessage(74.75, 425.25),
                 QStringLiteral("Payment recorded! Change: ₹74.75"));
        // With no change but something paid, the message says the order is completed.
        QCOMPARE(PaymentSheetController::successMessage(0, 425.25),
                 QStringLiteral("Payment recorded! Order marked as completed."));
        // With nothing paid, the discount alone settled the order.
        QCOMPARE(PaymentSheetController::successMessage(0, 0),
                 QStringLiteral("Discount applied! Order marked as completed."));
    }

    // What the sheet shows is what the local payment stores, also for an order paid in part
    // before.
    void sheetFiguresMatchTheStoredPayment_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<double>("paidBefore");
        // Each row pairs a discount type, a value typed as text, and an amount already paid before
        // the sheet opens.
        QTest::newRow("10 %") << "percentage"
                              << "10" << 0.0;
        QTest::newRow("33.335 %") << "percentage"
                                  << "33.335" << 0.0;
        QTest::newRow("fixed 0.015") << "fixed"
                                     << "0.015" << 0.0;
        QTest::newRow("fixed over by 0.009") << "fixed"
                                             << "473.509" << 0.0;
        QTest::newRow("100 %") << "percentage"
                               << "100" << 0.0;
        QTest::newRow("10 %, 66.66 paid before") << "percentage"
                                                 << "10" << 66.66;
        // Only 0.13 of 496.13 remains, so a fixed 0.13 discount leaves nothing to pay.
        QTest::newRow("fixed, all but 0.13 paid before") << "fixed"
                                                         << "0.13" << 496.0;
    }
    void sheetFiguresMatchTheStoredPayment() {
        QFETCH(QString, type);
        QFETCH(QString, value);
        QFETCH(double, paidBefore);
        // A local database of its own, separate from the test container's store.
        LocalDbFixture local;
        local.addGst();
        OrderData placed = runTask(
            local.repository.createOrderFromCart({testLine(1, QStringLiteral("Thali"), 3, 157.5)},
                                                 QStringLiteral("Dine-in"), QStringLiteral("T1")));
        QCOMPARE(placed.totalPrice, 496.13); // 472.50 + 5 %, rounded
        // The paid amount is written to both the column and the JSON payload, so the order detail
        // read back reflects it.
        runTask(local.db()->rawUpdate(
            QStringLiteral("UPDATE local_orders SET paid_amount = ?, payload_json = "
                           "json_set(payload_json, '$.paid_amount', ?) WHERE id = ?"),
            {paidBefore, paidBefore, placed.id}));
        // Reloads the order so the sheet sees the paid amount.
        placed = *runTask(local.repository.getOrderDetail(placed.id));
        QCOMPARE(placed.paidAmount, paidBefore);
        PaymentSheetController controller(c(), placed);
        controller.setDiscountType(type);
        controller.setDiscountText(value);
        const PaymentFigures shown = controller.figures();
        QVERIFY(!shown.discountError);
        ScreenMessage refusal;
        const PaymentRequest request = *controller.buildRequest(&refusal);
        // The request built by the sheet goes straight to the local repository, so the stored
        // result can be compared with what the sheet showed.
        const QJsonObject answer = runTask(local.repository.completePayment(
            placed.id, request.method, request.amountTendered, request.transactionId,
            request.discountType, request.discountValue));
        QVERIFY(answer.value("success").toBool());
        const OrderData stored = *runTask(local.repository.getOrderDetail(placed.id));
        QCOMPARE(stored.discountTotal, shown.discount);
        // The stored paid amount is what was paid before plus the sheet's payable, rounded to
        // money.
        QCOMPARE(stored.paidAmount, roundMoney(paidBefore + shown.payable));
        QCOMPARE(stored.totalPrice, roundMoney(placed.totalPrice - shown.discount));
        // Afterwards the reduced total and the amount paid agree, which is why the status is Paid.
        QCOMPARE(stored.totalPrice, stored.paidAmount);
        QCOMPARE(stored.paymentStatus, std::optional<QString>(QStringLiteral("Paid")));
    }

    void settlementRule() {
        // "flat" acts as a fixed amount: 30 off 100 leaves 70.
        QCOMPARE(PaymentSettlement::of(100, QStringLiteral("flat"), 30),
                 (PaymentSettlement{30, 70}));
        // A fixed amount larger than the total is capped at the total.
        QCOMPARE(PaymentSettlement::of(100, QStringLiteral("fixed_amount"), 130),
                 (PaymentSettlement{100, 0}));
        // An unknown type, no type or a negative value gives no discount.
        QCOMPARE(PaymentSettlement::of(100, QStringLiteral("bogus"), 30),
                 (PaymentSettlement{0, 100}));
        QCOMPARE(PaymentSettlement::of(100, std::nullopt, 30), (PaymentSettlement{0, 100}));
        QCOMPARE(PaymentSettlement::of(100, QStringLiteral("percentage"), -5),
                 (PaymentSettlement{0, 100}));
        // parseAmount trims surrounding spaces.
        QCOMPARE(parseAmount(QStringLiteral(" 12.5 ")), std::optional<double>(12.5));
        // Empty, NaN, infinite, overflowing, comma-decimal and inner-space texts all fail to
        // parse.
        for (const char* text : {"", "nan", "NaN", "inf", "Infinity", "1e999", "12,5", "1 2"}) {
            QVERIFY2(!parseAmount(QString::fromLatin1(text)), text);
        }
    }

    // ---- Bill split ----

    void equalAndCustomSplits() {
        OrderData o = order(40);
        o.totalPrice = 100;
        BillSplitForm f(o);
        // Equal mode starts with two guests; one more makes three, and 100 / 3 shows as 33.33.
        f.chooseMode(QStringLiteral("equal"));
        f.addGuest();
        QCOMPARE(formatRupees(f.equalShare()), QStringLiteral("₹33.33"));
        QString refusal;
        const QList<QJsonObject> guests = *f.buildGuests(&refusal);
        QCOMPARE(guests.size(), 3);
        // An equal share carries only its label, numbered from 1.
        QCOMPARE(guests.at(2), (QJsonObject{{"label", "Guest 3"}}));

        // Guests stay between 2 and 20.
        BillSplitForm bounds(o);
        // Two guests is the floor, so removing is refused and the count stays 2.
        QVERIFY(!bounds.canRemoveGuest());
        bounds.removeGuest();
        QCOMPARE(bounds.guestCount(), 2);
        // Thirty adds stop at 20 guests.
        for (int i = 0; i < 30; ++i) {
            bounds.addGuest();
        }
        QCOMPARE(bounds.guestCount(), 20);
        QVERIFY(!bounds.canAddGuest());

        // Custom: prefilled equal shares (33.33 x 3 lies within 0.02), then edited.
        f.chooseMode(QStringLiteral("custom"));
        QCOMPARE(f.customTexts(), QStringList({"33.33", "33.33", "33.33"}));
        QVERIFY(f.customTotalMatches());
        QVERIFY(f.buildGuests(&refusal));
        f.removeGuest(); // a new count resets the fields
        QCOMPARE(f.customTexts(), QStringList({"50.00", "50.00"}));
        f.setCustomText(0, QStringLiteral("40"));
        f.setCustomText(1, QStringLiteral("60"));
        QVERIFY(f.customTotalMatches());
        QCOMPARE(f.buildGuests(&refusal)->at(1).value("amount").toDouble(), 60.0);
        // 40 + 59.97 = 99.97, 0.03 short, which is outside the tolerance, so the guests are
        // refused.
        f.setCustomText(1, QStringLiteral("59.97"));
        QVERIFY(!f.customTotalMatches());
        QCOMPARE(formatRupees(*f.customDifference()), QStringLiteral("₹0.03"));
        QVERIFY(!f.buildGuests(&refusal));
        QCOMPARE(refusal, QStringLiteral("Total of custom amounts must equal ₹100.00"));
        f.setCustomText(1, QStringLiteral("NaN")); // no number counts 0
        QCOMPARE(f.customSum(), std::optional<double>(40.0));
        f.setCustomText(1, QStringLiteral("70"));
        // The difference is the total minus the sum: 100 − (40 + 70) = −10.
        QCOMPARE(formatRupees(*f.customDifference()), QStringLiteral("₹-10.00"));
    }

    // An amount beyond the bound of every amount field is refused by name, before the sum is
    // checked, and leaves no sum; a text that is no number still counts 0.
    void customSplitAmountsKeepTheAmountBound_data() {
        QTest::addColumn<QString>("second");
        QTest::addColumn<std::optional<double>>("sum");
        QTest::addColumn<QString>("refusal");
        const QString total = QStringLiteral("Total of custom amounts must equal ₹100.00");
        const QString beyond =
            QStringLiteral("Enter an amount for Guest 2 from 0 to 1,00,00,000 rupees.");
        // 10,000,000 is still accepted as an amount, but the sum 10,000,040 fails the total check.
        QTest::newRow("the bound")
            << QStringLiteral("10000000") << std::optional<double>(10000040) << total;
        // One cent past the bound is refused by guest name, and no sum is given.
        QTest::newRow("past the bound")
            << QStringLiteral("10000000.01") << std::optional<double>() << beyond;
        QTest::newRow("1e308") << QStringLiteral("1e308") << std::optional<double>() << beyond;
        QTest::newRow("negative") << QStringLiteral("-5") << std::optional<double>() << beyond;
        QTest::newRow("1e999") << QStringLiteral("1e999") << std::optional<double>() << beyond;
        // Letters count as 0, so the sum is 40 and only the total check refuses.
        QTest::newRow("letters") << QStringLiteral("abc") << std::optional<double>(40) << total;
    }
    void customSplitAmountsKeepTheAmountBound() {
        QFETCH(QString, second);
        QFETCH(std::optional<double>, sum);
        QFETCH(QString, refusal);
        OrderData o = order(40);
        o.totalPrice = 100;
        // The first guest always has 40, so only the second text varies.
        BillSplitForm f(o);
        f.chooseMode(QStringLiteral("custom"));
        f.setCustomText(0, QStringLiteral("40"));
        f.setCustomText(1, second);
        QCOMPARE(f.customSum(), sum);
        QVERIFY(!f.customTotalMatches());
        QString refused;
        QVERIFY(!f.buildGuests(&refused));
        QCOMPARE(refused, refusal);
    }

    void splitsByItems() {
        OrderData o = order(40);
        OrderItemData naan = line(11, 1, 2, 30);
        naan.name = QStringLiteral("Naan");
        const OrderItemData lassi = line(12, 2, 1, 40);
        o.items = {naan, lassi};
        BillSplitForm f(o);
        f.chooseMode(QStringLiteral("by_items"));
        QString refusal;
        // Nothing is assigned yet, so there is nothing to decrease.
        QVERIFY(!f.canDecrease(0, lassi));
        // Each increase assigns half a unit: the two guests share the lassi 0.5 and 0.5.
        f.increase(0, lassi);
        f.increase(1, lassi);
        QCOMPARE(f.assigned(0, 12), 0.5);
        QCOMPARE(f.assigned(1, 12), 0.5);
        QVERIFY(f.isFullyAssigned(lassi));
        // With the whole lassi assigned, no guest can take more of it.
        QVERIFY(!f.canIncrease(0, lassi)); // the line is used up
        // Three increases give the first guest 1.5 of the 2 naan.
        f.increase(0, naan);
        f.increase(0, naan);
        f.increase(0, naan);
        QCOMPARE(BillSplitForm::quantityText(f.assigned(0, 11)), QStringLiteral("1.5"));
        QVERIFY(!f.buildGuests(&refusal));
        // The refusal names the dish and shows assigned against ordered.
        QCOMPARE(refusal, QStringLiteral("Please assign all quantities of \"Naan\" (1.5/2)"));
        // The second guest's half completes the naan.
        f.increase(1, naan);
        const QList<QJsonObject> guests = *f.buildGuests(&refusal);
        // Lines in the order each guest first got them.
        const QJsonArray first = guests.at(0).value("items").toArray();
        // The first guest got lassi before naan, and the lines keep that order.
        QCOMPARE(first.at(0).toObject(), (QJsonObject{{"order_item_id", 12}, {"quantity", 0.5}}));
        QCOMPARE(first.at(1).toObject(), (QJsonObject{{"order_item_id", 11}, {"quantity", 1.5}}));

        // Everything with the first guest still leaves the second without a line.
        BillSplitForm lonely(o);
        lonely.chooseMode(QStringLiteral("by_items"));
        // Four rounds of increases try to give the first guest everything; assignments stop at
        // each line's quantity.
        for (int i = 0; i < 4; ++i) {
            lonely.increase(0, naan);
            lonely.increase(0, lassi);
        }
        QVERIFY(!lonely.buildGuests(&refusal));
        QCOMPARE(refusal, QStringLiteral("Please assign at least one item to Guest 2"));
        lonely.addGuest(); // a new count clears the assignments
        // The assignments are gone after the count changed.
        QCOMPARE(lonely.assigned(0, 11), 0.0);
    }

    void splitSheetOpensOnExistingShares() {
        OrderData o = order(40);
        BillSplitData paid;
        paid.id = 1;
        paid.label = QStringLiteral("Guest 1");
        paid.splitType = QStringLiteral("custom");
        paid.paid = true;
        BillSplitData open = paid;
        open.id = 2;
        open.paid = false;
        // Three stored shares, the first of them already paid.
        o.billSplits = {paid, open, open};
        BillSplitController controller(c(), o);
        // Stored shares open the sheet on paying guests, with the guest count and mode taken from
        // the shares and no way back.
        QVERIFY(controller.step() == SplitStep::payGuests);
        QCOMPARE(controller.form().guestCount(), 3);
        QCOMPARE(controller.form().splitMode(), std::optional<QString>(QStringLiteral("custom")));
        QVERIFY(!controller.canGoBack());
        QVERIFY(!controller.allPaid());
        open.paid = true;
        // Share 1 being paid does not finish the bill while share 2 is still open.
        QVERIFY(!controller.takePaidShare(1, open));
        // Share 2 completes the bill; a repeat report of it does not finish it again.
        QVERIFY(controller.takePaidShare(2, open)); // the last share: done once
        QVERIFY(!controller.takePaidShare(2, open));
    }

    // ---- Transfer ----

    void transferCandidates() {
        // Each table is numbered "T" followed by its id.
        const auto table = [](qint64 id, const QString& status) {
            RestaurantTable t;
            t.id = id;
            t.tableNumber = QStringLiteral("T%1").arg(id);
            t.status = status;
            return t;
        };
        const QList<RestaurantTable> tables{table(1, "Occupied"), table(2, "Reserved"),
                                            table(3, "Available"), table(4, "reserved"),
                                            table(5, "Occupied")};
        QList<qint64> ids;
        // From table 1: the current table and id 2 ("Reserved") are left out, while id 4
        // ("reserved") stays.
        for (const RestaurantTable& t :
             TransferOrderController::candidates(tables, table(1, "x"))) {
            ids << t.id;
        }
        QCOMPARE(ids, (QList<qint64>{3, 4, 5}));
        ids.clear();
        for (const RestaurantTable& t :
             TransferOrderController::candidates(tables, table(0, "x"))) {
            ids << t.id;
        }
        QCOMPARE(ids, (QList<qint64>{1, 3, 4, 5})); // a placeholder leaves nothing out
        // When every table is excluded, no candidates remain.
        QVERIFY(TransferOrderController::candidates({table(1, "Occupied"), table(2, "Reserved")},
                                                    table(1, "Occupied"))
                    .isEmpty());

        // A controller moving order 9 away from table 1, with nothing selected yet.
        TransferOrderController controller(c(), 9, table(1, "Occupied"));
        QVERIFY(!controller.canTransfer());
        QCOMPARE(controller.mainButtonText(), QStringLiteral("Transfer Order"));
        // Picking an occupied table means a merge, which changes the button text and shows a
        // notice naming the table.
        controller.select(table(5, "Occupied"));
        QCOMPARE(controller.mainButtonText(), QStringLiteral("Transfer & Merge"));
        QCOMPARE(controller.mergeNotice(),
                 QStringLiteral("Table T5 has an active order. Both orders will be combined. "
                                "You can split the bill afterwards."));
        // An available table is a plain move, and a transfer can go ahead.
        controller.select(table(3, "Available"));
        QVERIFY(!controller.mergesOrders());
        QVERIFY(controller.canTransfer());
    }
};

VANDRELL_TEST_MAIN(TestOrderLogic)
#include "tst_order_logic.moc"
