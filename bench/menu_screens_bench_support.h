// The offline edition on screen for the window benchmarks: the real root view, shell, local
// services and a SQLite file in a folder of the caller's, in an offscreen window; menus written
// as the menu import reads them; waiting on the event loop; and the process's peak memory.
#pragma once

#include <functional>
#include <memory>

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QTimer>

#include "core/local_db/offline_desktop_database.h"
#include "core/storage/offline_order_store.h"
#include "features/manager/views/menu_item_management_view.h"
#include "features/offline_desktop/data/offline_desktop_local_repository.h"
#include "features/offline_desktop/providers/offline_desktop_provider_overrides.h"
#include "features/offline_desktop/providers/offline_desktop_shell_index_provider.h"
#include "features/offline_desktop/views/offline_desktop_app.h"
#include "features/pos/views/menu_grid_view.h"
#include "platform/files/file_picker.h"
#include "platform/providers/provider_container.h"

namespace menu_screens {

template <typename T> T await(QCoro::Task<T> task) {
    return QCoro::waitFor(std::move(task));
}
inline void await(QCoro::Task<void> task) {
    QCoro::waitFor(std::move(task));
}

// Turns the event loop until `done` holds (true) or `timeoutMs` passes (false).
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 60000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) {
            return false;
        }
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Everything a change posted: layouts, then the repaint they ask for.
inline void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
}

// The peak resident memory of this process image (VmHWM: unlike getrusage's maximum, it does
// not carry the parent's size over a fork and exec).
inline double peakMemoryMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return -1;
}

// `items` dishes in `categories` categories, each with two sizes and two add-ons, as a
// restaurant's menu file has them; compact, so 50,000 items stay under the import's limit.
// With `full`, each dish also has a slug, a longer description and a picture's path (a file
// that is not there), as an exported menu has: about 380 bytes a dish.
inline QString menuJson(int items, int categories, bool full = false) {
    QJsonArray list;
    for (int c = 0; c < categories; ++c) {
        QJsonArray dishes;
        for (int n = c; n < items; n += categories) {
            QJsonObject dish{
                {"name", QStringLiteral("Dish %1").arg(n + 1)},
                {"description", QStringLiteral("House dish %1").arg(n + 1)},
                {"price", 100 + n % 300},
                {"prep_time_minutes", 10 + n % 20},
                {"variations",
                 QJsonArray{QJsonObject{{"name", "Regular"}, {"price", 100 + n % 300}},
                            QJsonObject{{"name", "Large"}, {"price", 140 + n % 300}}}},
                {"addons", QJsonArray{QJsonObject{{"name", "Cheese"}, {"price", 30}},
                                      QJsonObject{{"name", "Dip"}, {"price", 15}}}},
            };
            if (full) {
                dish.insert("slug", QStringLiteral("dish-%1").arg(n + 1));
                dish.insert("description",
                            QStringLiteral("House dish %1, slow cooked with whole spices and "
                                           "finished with cream and fresh coriander")
                                .arg(n + 1));
                dish.insert("image_path",
                            QStringLiteral("/srv/vandrell/menu/images/dish-%1.jpg").arg(n + 1));
            }
            dishes.append(dish);
        }
        list.append(
            QJsonObject{{"name", QStringLiteral("Category %1").arg(c + 1)}, {"items", dishes}});
    }
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"categories", list}}).toJson(QJsonDocument::Compact));
}

// Imports a menu into the database of `folder` without any window.
inline int importMenu(const QString& folder, const QString& json) {
    auto holder = std::make_shared<OfflineDesktopDatabase>(folder);
    OfflineDesktopLocalRepository repository(holder);
    const int count = await(repository.importMenuItemsFromJson(json)).count;
    await(holder->close());
    return count;
}

// Answers the menu file dialog with a prepared path.
class PreparedFilePicker final : public FilePicker {
public:
    QString json;
    QCoro::Task<std::optional<QString>> pickImage() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> pickJsonFile() override {
        std::optional<QString> chosen = json;
        co_return chosen;
    }
};

// The program's root view over the database in `folder`, in a 1280 x 800 window, as the entry
// point builds it (the menu file dialog answered by `picker`).
class MenuScreens {
public:
    explicit MenuScreens(const QString& folder)
        : holder(std::make_shared<OfflineDesktopDatabase>(folder)) {
        auto overrides = offlineDesktopProviderOverrides();
        overrides.push_back(offlineDesktopDatabaseProvider.overrideWithValue(holder));
        const QString orders = folder + QStringLiteral("/orders.db");
        overrides.push_back(offlineOrderStoreProvider.overrideWith(
            [orders](Ref ref) { return makeOfflineOrderStore(ref, orders); }));
        overrides.push_back(
            filePickerProvider.overrideWithValue(std::shared_ptr<FilePicker>(picker)));
        container = std::make_unique<ProviderContainer>(overrides);
        app = new OfflineDesktopApp(*container);
        window.setCentralWidget(app);
        window.resize(1280, 800);
        window.show();
    }
    ~MenuScreens() {
        delete app;
        container->dispose();
        await(holder->close());
    }

    bool ready() const { return app->isReady(); }
    void page(int index) {
        offlineDesktopShellIndexProvider.set(*container, index);
        settle();
    }
    MenuGridView* pos() const { return window.findChild<MenuGridView*>(); }
    MenuItemManagementView* management() const {
        return window.findChild<MenuItemManagementView*>();
    }
    template <typename T = QWidget> T* find(const QString& name) const {
        for (T* w : window.findChildren<T*>(name)) {
            if (w->isVisible()) {
                return w;
            }
        }
        return nullptr;
    }

    std::shared_ptr<OfflineDesktopDatabase> holder;
    std::shared_ptr<PreparedFilePicker> picker = std::make_shared<PreparedFilePicker>();
    std::unique_ptr<ProviderContainer> container;
    QMainWindow window;
    OfflineDesktopApp* app;
};

// The longest time the event loop went without running a 5 ms timer: what a click waits for
// at worst while it runs.
class StallProbe final : public QObject {
public:
    StallProbe() {
        _timer.setInterval(5);
        QObject::connect(&_timer, &QTimer::timeout, this,
                         [this] { _longest = std::max(_longest, _clock.restart()); });
        _clock.start();
        _timer.start();
    }
    qint64 longestMs() const { return std::max(_longest, _clock.elapsed()); }

private:
    QTimer _timer;
    QElapsedTimer _clock;
    qint64 _longest = 0;
};

} // namespace menu_screens
