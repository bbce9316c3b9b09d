/*
 * Checks that CartLinesModel, given whole carts through setLines, reports each change with the
 * narrowest Qt model signals, keeps measured row heights with their lines, and formats each role's
 * text. Recorder is connected only after the first setLines, and it writes every signal as a short
 * string, so a data-driven test can compare the exact sequence one cart change produced. The same
 * test then reads every row back through its roles, which shows the model ends up holding the new
 * cart. The height test follows measured and guessed heights through inserts, removals, edits and
 * a change of width.
 */
#include "features/pos/controllers/cart_lines_model.h"
#include "features/pos/controllers/order_cart_logic.h"
#include "support/test_environment.h"

#include <QTest>

namespace {

// Every line built here has unit price 20, so two lines differ only by id, quantity and name; the
// model matches rows by lineId, as the tests below show.
CartItem line(const char* id, int quantity = 1, const char* name = "Tea") {
    CartItem item;
    item.lineId = QString::fromLatin1(id);
    item.menuItem.name = QString::fromUtf8(name);
    item.unitPrice = 20;
    item.quantity = quantity;
    return item;
}

// The model's signals as text: "reset", "remove 1-2", "insert 3-3", "figures 0-0" (a change of
// quantity or price only) and "texts 0-0".
class Recorder final : public QObject {
public:
    // The strings land in seen in emission order, so a test can tell a removal then an update
    // apart from the reverse.
    explicit Recorder(CartLinesModel& model) {
        connect(&model, &QAbstractItemModel::modelReset, this, [this] { seen << "reset"; });
        connect(&model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex&, int a, int b) {
                    seen << QStringLiteral("remove %1-%2").arg(a).arg(b);
                });
        connect(&model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex&, int a, int b) {
                    seen << QStringLiteral("insert %1-%2").arg(a).arg(b);
                });
        // An empty roles list is written as "texts", meaning every role may have changed; a list
        // naming roles is written as "figures". The tests therefore expect named roles for
        // quantity changes and an empty list for name or pill changes.
        connect(&model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& a, const QModelIndex& b, const QList<int>& roles) {
                    seen << QStringLiteral("%1 %2-%3")
                                .arg(roles.isEmpty() ? "texts" : "figures")
                                .arg(a.row())
                                .arg(b.row());
                });
    }
    QStringList seen;
};

} // namespace

class TestCartLinesModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each change of the cart touches only the rows it changes, whatever the cart's length.
    void changesTouchOnlyTheirRows_data() {
        QTest::addColumn<QList<CartItem>>("before");
        QTest::addColumn<QList<CartItem>>("after");
        QTest::addColumn<QStringList>("signals_");
        const QList<CartItem> abc{line("a"), line("b"), line("c")};
        QTest::newRow("same lines") << abc << abc << QStringList{};
        QTest::newRow("quantity") << abc << QList<CartItem>{line("a"), line("b", 2), line("c")}
                                  << QStringList{"figures 1-1"};
        QTest::newRow("appended") << abc << (abc + QList<CartItem>{line("d")})
                                  << QStringList{"insert 3-3"};
        QTest::newRow("removed in the middle")
            << abc << QList<CartItem>{line("a"), line("c")} << QStringList{"remove 1-1"};
        // The removal comes first, so a's change is reported at row 0 of the shortened list:
        // "remove 1-1" and then "figures 0-0".
        QTest::newRow("removed and quantity") << abc << QList<CartItem>{line("a", 3), line("c")}
                                              << QStringList{"remove 1-1", "figures 0-0"};
        QTest::newRow("renamed") << abc
                                 << QList<CartItem>{line("a"), line("b", 1, "Chai"), line("c")}
                                 << QStringList{"texts 1-1"};
        // Two changed rows that are not next to each other give two signals, not one range 0-2
        // that would also touch b.
        QTest::newRow("two apart") << abc << QList<CartItem>{line("a", 2), line("b"), line("c", 2)}
                                   << QStringList{"figures 0-0", "figures 2-2"};
        // Filling an empty model is a single insert of rows 0-2, not three separate inserts.
        QTest::newRow("first to empty") << QList<CartItem>{} << abc << QStringList{"insert 0-2"};
        QTest::newRow("emptied") << abc << QList<CartItem>{} << QStringList{"remove 0-2"};
        // The test expects a full reset here, where no line id is kept, rather than "remove 0-2"
        // followed by "insert 0-1".
        QTest::newRow("another cart")
            << abc << QList<CartItem>{line("x"), line("y")} << QStringList{"reset"};
        // A write's marks change every row's steppers, none of its texts: one signal.
        QTest::newRow("every line marked")
            << abc << markedStoring(abc, CartLineStoring{QStringLiteral("w")})
            << QStringList{"figures 0-2"};
        // What only a pill shows: the line's origin, round and lock.
        const auto changed = [&abc](const std::function<void(CartItem&)>& change) {
            // Only row 1 changes, so each of these rows expects a signal for row 1 alone.
            QList<CartItem> lines = abc;
            change(lines[1]);
            return lines;
        };
        QTest::newRow("came with the order")
            << abc << changed([](CartItem& l) { l.fromOrder = true; }) << QStringList{"texts 1-1"};
        QTest::newRow("round") << abc << changed([](CartItem& l) { l.sourceRound = 2; })
                               << QStringList{"texts 1-1"};
        QTest::newRow("locked") << abc << changed([](CartItem& l) { l.isLocked = true; })
                                << QStringList{"texts 1-1"};
    }
    void changesTouchOnlyTheirRows() {
        QFETCH(QList<CartItem>, before);
        QFETCH(QList<CartItem>, after);
        QFETCH(QStringList, signals_);
        // The first setLines runs before Recorder exists, so only the switch from before to after
        // is recorded.
        CartLinesModel model;
        model.setLines(before);
        Recorder recorder(model);
        model.setLines(after);
        QCOMPARE(recorder.seen, signals_);
        // The signals alone do not prove the rows are right, so each row's id, quantity and
        // display text is also compared with the new cart.
        QCOMPARE(model.rowCount(), after.size());
        for (int row = 0; row < after.size(); ++row) {
            const QModelIndex index = model.index(row);
            QCOMPARE(index.data(CartLinesModel::LineIdRole).toString(), after.at(row).lineId);
            QCOMPARE(index.data(CartLinesModel::QuantityRole).toInt(), after.at(row).quantity);
            QCOMPARE(index.data().toString(), after.at(row).displayName());
        }
    }

    // A measured height moves with its row; once the row shows another line (a figure too) or
    // the width changes, it stays as the row's guess until measured again; a new row has none.
    void heightsFollowTheirRows() {
        CartLinesModel model;
        // "100" measured, "100?" a guess, "-" none.
        const auto heights = [&model](int width) {
            QStringList shown;
            for (int row = 0; row < model.rowCount(); ++row) {
                const CartLinesModel::RowHeight height = model.rowHeight(row, width);
                shown << (height.height < 0
                              ? QStringLiteral("-")
                              : QString::number(height.height) + (height.measured ? "" : "?"));
            }
            return shown;
        };
        model.setLines({line("a"), line("b"), line("c")});
        // Fresh rows have no height yet, shown as "-".
        QCOMPARE(heights(300), (QStringList{"-", "-", "-"}));
        for (int row = 0; row < 3; ++row) {
            model.setMeasuredHeight(row, 300, 100 + row);
        }
        QCOMPARE(heights(300), (QStringList{"100", "101", "102"}));

        model.setLines({line("a"), line("c")}); // b goes: c's height moves up
        QCOMPARE(heights(300), (QStringList{"100", "102"}));
        // x is inserted at the front with no height, and a and c keep theirs as they move down one
        // row.
        model.setLines({line("x"), line("a"), line("c")});
        QCOMPARE(heights(300), (QStringList{"-", "100", "102"}));
        // a's quantity and c's name have changed, so both keep their old height only as a guess
        // until they are measured again.
        model.setLines({line("x"), line("a", 5), line("c", 1, "Chai")});
        QCOMPARE(heights(300), (QStringList{"-", "100?", "102?"}));

        model.setMeasuredHeight(2, 300, 80);
        // Row 2 was measured at width 300, so asking at 280 returns 80 only as a guess; row 1
        // still shows its old 100 as a guess.
        QCOMPARE(heights(280), (QStringList{"-", "100?", "80?"}));
        model.setMeasuredHeight(1, 280, 90);
        // A measurement at the width being asked for counts as measured, so row 1 shows 90 without
        // "?".
        QCOMPARE(heights(280), (QStringList{"-", "90", "80?"}));
        model.setLines({line("p"), line("q")});
        // None of p or q's ids were seen before, so no height carries over.
        QCOMPARE(heights(280), (QStringList{"-", "-"}));
    }

    void rowTexts() {
        // Quantity 2 at unit price 120 gives the line total 240.00 in the price text below.
        CartItem item = line("p", 2, "Pizza");
        item.variationName = QStringLiteral("Large");
        item.unitPrice = 120;
        item.addons = {CartAddon{1, QStringLiteral("Cheese"), 10, 2},
                       CartAddon{2, QStringLiteral("<b>Mayo</b>"), 5, 1}};
        item.sourceOrderItemId = 9;
        item.sourceRound = 1;
        item.isLocked = true;
        CartLinesModel model;
        model.setLines({item});
        const QModelIndex index = model.index(0);
        QCOMPARE(index.data().toString(), QStringLiteral("Pizza (Large)"));
        // Each add-on reads "+", a no-break space, the name and "×" with its quantity, and add-ons
        // are joined by two spaces; markup in a name is kept as plain characters.
        QCOMPARE(index.data(CartLinesModel::AddonsRole).toString(),
                 QStringLiteral("+\u00A0Cheese ×2  +\u00A0<b>Mayo</b> ×1"));
        QCOMPARE(index.data(CartLinesModel::PriceRole).toString(),
                 QStringLiteral("₹120.00 / unit  •  ₹240.00"));
        QVERIFY(index.data(CartLinesModel::LockedRole).toBool());
        // The pills role returns the same list that cartLinePills builds for the item.
        QCOMPARE(index.data(CartLinesModel::PillsRole).value<QList<CartLinePill>>(),
                 cartLinePills(item));
        // Row 1 is outside the one-line cart, so its display data is an invalid QVariant.
        QVERIFY(!model.index(1).data().isValid());
    }
};

VANDRELL_TEST_MAIN(TestCartLinesModel)
#include "tst_cart_lines_model.moc"
