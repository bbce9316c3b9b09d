// Places orders without pause until it is killed: a table order, and after every second one the
// payment of an earlier order. Each line it prints ("placed <id> <table>", "paid <id>") is
// printed only after the write returned, so the parent knows what must have survived.
//   helper_order_burst <databases folder>
#include <cstdio>

#include <QCoreApplication>

#include "core/local_db/offline_desktop_database.h"
#include "features/offline_desktop/data/offline_desktop_local_repository.h"
#include "local_db/local_db_fixture.h"
#include "support/task_runner.h"

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: helper_order_burst <databases folder>\n");
        return 2;
    }
    auto holder = std::make_shared<OfflineDesktopDatabase>(QString::fromLocal8Bit(argv[1]));
    OfflineDesktopLocalRepository repository(holder);
    const QList<CartItem> lines{testLine(1, QStringLiteral("Thali"), 2, 180),
                                testLine(2, QStringLiteral("Lassi"), 1, 60)};
    QList<qint64> unpaid;
    for (int i = 0;; ++i) {
        const QString table = QStringLiteral("T%1").arg(i % 5 + 1);
        const OrderData order =
            runTask(repository.createOrderFromCart(lines, QStringLiteral("Dine-in"), table));
        std::printf("placed %lld %s\n", static_cast<long long>(order.id), qPrintable(table));
        std::fflush(stdout);
        unpaid << order.id;
        if (i % 2 == 1) {
            const qint64 id = unpaid.takeFirst();
            runTask(repository.completePayment(id, QStringLiteral("Cash")));
            std::printf("paid %lld\n", static_cast<long long>(id));
            std::fflush(stdout);
        }
    }
}
