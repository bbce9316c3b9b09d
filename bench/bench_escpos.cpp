// Building the bytes of a typical customer bill (about 20 printed lines), beside the floor of
// copying the same number of bytes into a buffer.
#include "platform/escpos/escpos_generator.h"

#include <benchmark/benchmark.h>

#include <QString>

namespace {

// Builds the whole bill by appending each generator call's bytes in print order. The seven styles
// are made on every call, so their cost is timed too. Each row's column widths add up to 12 (6+6,
// 8+2+2, 8+4, 7+5), and the same widths serve both paper sizes.
QByteArray buildBill(const EscPosGenerator& g) {
    const EscPosStyles normal;
    const EscPosStyles centred = EscPosStyles().withAlign(EscPosAlign::Center);
    const EscPosStyles right = EscPosStyles().withAlign(EscPosAlign::Right);
    const EscPosStyles bold = EscPosStyles().withBold();
    const EscPosStyles boldRight = EscPosStyles().withBold().withAlign(EscPosAlign::Right);
    const EscPosStyles title =
        EscPosStyles().withBold().withAlign(EscPosAlign::Center).withSize(2, 2);
    const EscPosStyles small = EscPosStyles().withFont(EscPosFont::B);

    QByteArray out;
    out += g.text(QStringLiteral("THE SPICE ROUTE"), title);
    out += g.text(QStringLiteral("TAX INVOICE"),
                  EscPosStyles().withBold().withAlign(EscPosAlign::Center));
    out += g.hr();
    out += g.row({{6, QStringLiteral("Order: #OFF-1042"), bold},
                  {6, QStringLiteral("Table: 7"), boldRight}});
    out += g.row(
        {{6, QStringLiteral("Date: 14/12/26"), normal}, {6, QStringLiteral("Time: 20:15"), right}});
    out += g.hr();
    out += g.row({{8, QStringLiteral("Item Description"), bold},
                  {2, QStringLiteral("Qty"), boldRight},
                  {2, QStringLiteral("Amount"), boldRight}});
    out += g.hr();
    // Names are UTF-16 so that the curly apostrophe in one of them reaches the generator as
    // written. Prices and totals are plain ASCII and are read as Latin-1.
    const struct {
        const char16_t* name;
        const char* price;
        int qty;
        const char* total;
    } items[] = {
        {u"Paneer Butter Masala (Large)", "320.00", 2, "640.00"},
        {u"Garlic Naan", "60.00", 4, "240.00"},
        {u"Chef\u2019s Special Biryani", "410.50", 1, "410.50"},
        {u"Masala Chai", "40.00", 3, "120.00"},
    };
    for (const auto& item : items) {
        out += g.text(QString::fromUtf16(item.name), normal);
        // The price line sits under its item's name, indented two spaces. The quantity and the
        // line total are right-aligned in the last two 2-wide columns.
        out += g.row({{8, QStringLiteral("  ") + QLatin1StringView(item.price), normal},
                      {2, QString::number(item.qty), right},
                      {2, QLatin1StringView(item.total), right}});
    }
    // A modifier under the last item, printed in the smaller font B.
    out += g.text(QStringLiteral("  + Extra butter (x1)"), small);
    out += g.hr();
    out += g.row({{8, QStringLiteral("Subtotal"), normal}, {4, QStringLiteral("1410.50"), right}});
    out += g.row({{8, QStringLiteral("Tax"), normal}, {4, QStringLiteral("70.53"), right}});
    out += g.hr();
    out += g.row(
        {{7, QStringLiteral("TOTAL AMOUNT"), bold}, {5, QStringLiteral("Rs. 1481.03"), boldRight}});
    out += g.hr();
    out += g.feed(1);
    out += g.text(QStringLiteral("Thank you for dining with us!"), centred);
    out += g.feed(3);
    out += g.cut();
    return out;
}

// Only the last iteration's size is kept, and it is reported as the "bytes" counter: the length
// the copy floor also moves. DoNotOptimize on the data keeps the build from being dropped.
void BM_BillBytes80mm(benchmark::State& state) {
    const EscPosGenerator generator(EscPosPaperSize::mm80);
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray bytes = buildBill(generator);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.constData());
    }
    state.counters["bytes"] = double(size);
}
BENCHMARK(BM_BillBytes80mm);

// The same bill on 58 mm paper, with no byte counter.
void BM_BillBytes58mm(benchmark::State& state) {
    const EscPosGenerator generator(EscPosPaperSize::mm58);
    for (auto _ : state) {
        const QByteArray bytes = buildBill(generator);
        benchmark::DoNotOptimize(bytes.constData());
    }
}
BENCHMARK(BM_BillBytes58mm);

// Floor: copying a finished bill of the same size, which any builder must at least do.
void BM_CopyFinishedBill(benchmark::State& state) {
    // Built once, before the loop, from an 80 mm generator, so each iteration copies exactly the
    // byte count BM_BillBytes80mm reports. Building from constData and size makes a fresh buffer
    // each time instead of sharing the original's data.
    const QByteArray finished = buildBill(EscPosGenerator(EscPosPaperSize::mm80));
    for (auto _ : state) {
        QByteArray copy(finished.constData(), finished.size());
        benchmark::DoNotOptimize(copy.constData());
    }
}
BENCHMARK(BM_CopyFinishedBill);

} // namespace

BENCHMARK_MAIN();
