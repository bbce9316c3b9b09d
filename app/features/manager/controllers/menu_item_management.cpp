/*
 * Turns rows of managed menu items into card data, filters them by name and category, picks the
 * layout by window width, and runs the delete and JSON-import operations. An import runs in three
 * steps: importMenuFile holds AcceptedWrites open, readAndImportMenuFile reads the file on the
 * background pool through readMenuFile, and the decoded text goes to the menu item service. The
 * menu providers are reset before the import is awaited, and categories and variation types are
 * invalidated after it. The asynchronous operations keep a QPointer to the container and touch it
 * after an await only while it still exists.
 */
#include "features/manager/controllers/menu_item_management.h"

#include <algorithm>

#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtConcurrent/QtConcurrentRun>

#include "core/local_db/local_failure_text.h"
#include "core/utils/app_parser.h"
#include "core/utils/money.h"
#include "core/utils/responsive.h"
#include "features/auth/providers/auth_provider.h"
#include "features/manager/controllers/catalogue_rules.h"
#include "features/manager/providers/managed_categories_provider.h"
#include "features/manager/providers/managed_menu_items_provider.h"
#include "features/offline_desktop/data/offline_menu_import.h"
#include "features/pos/providers/menu_provider.h"
#include "platform/memory/free_memory.h"
#include "platform/sql/accepted_writes.h"
#include "platform/threads/background_pool.h"
#include "platform/threads/off_thread_release.h"

namespace menu_item_management {

namespace {

// A JSON number counts only when it has no fractional part: 12 and 12.0 give 12, while 12.5 gives
// none. A string such as "12" also gives none, because isDouble is false for strings.
std::optional<qint64> integerOf(const QJsonValue& value) {
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const QVariant number = value.toVariant();
    // A value held as an integer passes straight through; only one held as a double needs the
    // fraction test. For example, 12.5 truncates to 12, which differs from 12.5, so it is refused.
    if (number.typeId() == QMetaType::Double) {
        const double real = value.toDouble();
        if (real != qint64(real)) {
            return std::nullopt;
        }
    }
    return value.toInteger();
}

} // namespace

MenuItemCardData menuItemCardData(const QJsonObject& row) {
    MenuItemCardData card;
    card.id = integerOf(row.value(QLatin1String("id")));
    card.name = jsonText(row.value(QLatin1String("name")));
    card.priceText = formatRupees(AppParser::toDouble(row.value(QLatin1String("price"))));
    const QJsonValue category = row.value(QLatin1String("category"));
    // toObject on a non-object gives an empty object, so categoryName is then undefined and the
    // card falls back to "Uncategorized".
    const QJsonValue categoryName = category.toObject().value(QLatin1String("name"));
    card.categoryName = category.isObject() && !categoryName.isUndefined() && !categoryName.isNull()
                            ? jsonText(categoryName)
                            : QStringLiteral("Uncategorized");
    card.available = isTrueOrOne(row.value(QLatin1String("is_available")));
    card.addon = isTrueOrOne(row.value(QLatin1String("is_addon")));
    card.variations = isTrueOrOne(row.value(QLatin1String("has_variations")));
    card.imagePath = jsonValueText(row.value(QLatin1String("image_path")));
    // A prep time of 15 gives the badge "15m"; a row with no usable prep_time_minutes leaves the
    // badge at none.
    if (const auto prep = jsonValueText(row.value(QLatin1String("prep_time_minutes")))) {
        card.prepTimeBadge = *prep + QStringLiteral("m");
    }
    return card;
}

QList<QJsonObject> visibleMenuItems(const QList<QJsonObject>& rows, const QString& search,
                                    std::optional<qint64> category) {
    const QString needle = search.toLower();
    QList<QJsonObject> shown;
    for (const QJsonObject& row : rows) {
        // An empty search is contained in every name, so it keeps all rows.
        if (!jsonText(row.value(QLatin1String("name"))).toLower().contains(needle)) {
            continue;
        }
        if (category) {
            const QJsonValue id = row.value(QLatin1String("category_id"));
            // While a filter is set, a row whose category_id is absent, null or not a number is
            // always left out.
            if (!id.isDouble() || AppParser::toInt(id) != *category) {
                continue;
            }
        }
        shown << row;
    }
    return shown;
}

bool usesListLayout(double windowWidth) {
    return Responsive::isMobile(windowWidth);
}

int gridColumns(double windowWidth) {
    return windowWidth >= Responsive::desktopMinWidth ? 4 : 3;
}

bool canManageMenuItems(ProviderContainer& container) {
    return hasPermission(container.read(authStateProvider), kManageMenuItemsPermission);
}

QCoro::Task<ScreenMessage> deleteMenuItem(ProviderContainer& container, qint64 id) {
    // The container can be destroyed while the delete is awaited, so it is invalidated only if the
    // guard still points at it.
    QPointer<ProviderContainer> guard(&container);
    try {
        const std::shared_ptr<ManagedMenuItemsService> service =
            container.read(managedMenuItemsServiceProvider);
        co_await service->deleteMenuItem(id);
        if (guard) {
            guard->invalidate(managedMenuItemsProvider);
            // The point-of-sale list is invalidated too, so it stops offering the deleted item.
            guard->invalidate(allMenuItemsProvider);
        }
        co_return ScreenMessage{QStringLiteral("Menu item deleted"), MessageTone::plain};
    } catch (const std::exception& e) {
        co_return ScreenMessage{QStringLiteral("Error: ") +
                                    loggedFailureText("Delete Menu Item", e),
                                MessageTone::error};
    }
}

MenuFileText readMenuFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {std::nullopt, file.errorString()};
    }
    // The size is checked before any byte is read, so an oversized file is refused without loading
    // it.
    if (file.size() > offline_menu_import::kMaxImportBytes) {
        return {std::nullopt, offline_menu_import::kTooLargeMessage};
    }
    // One byte past the limit is requested so that a file that grew after the size check can be
    // told apart at the next test.
    const QByteArray bytes = file.read(offline_menu_import::kMaxImportBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        return {std::nullopt, file.errorString()};
    }
    if (bytes.size() > offline_menu_import::kMaxImportBytes) {
        return {std::nullopt, offline_menu_import::kTooLargeMessage}; // grew while being read
    }
    // This is set only when the data starts with a byte-order mark.
    const std::optional<QStringConverter::Encoding> marked =
        QStringConverter::encodingForData(bytes);
    // UTF-8 text holds no zero bytes; UTF-16 without a mark is full of them.
    if (!marked && bytes.contains('\0')) {
        return {std::nullopt, kNotUtf8Message};
    }
    const QStringConverter::Encoding encoding = marked.value_or(QStringConverter::Utf8);
    QStringDecoder decoder(encoding); // drops a mark
    QString text = decoder.decode(bytes);
    int replaced = 0;
    if (decoder.hasError()) {
        // Each malformed stretch became one replacement character; those the file held as
        // characters of their own are not counted.
        const QByteArray written =
            QStringEncoder(encoding).encode(QString(QChar::ReplacementCharacter));
        replaced = int(
            std::max<qsizetype>(0, text.count(QChar::ReplacementCharacter) - bytes.count(written)));
    }
    // A file holding only whitespace is refused the same way as an empty one.
    if (text.trimmed().isEmpty()) {
        return {std::nullopt, kEmptyFileMessage};
    }
    // An empty error string marks success.
    return {std::move(text), QString(), replaced};
}

namespace {

QCoro::Task<ScreenMessage> readAndImportMenuFile(ProviderContainer& container, QString path) {
    QPointer<ProviderContainer> guard(&container);
    try {
        // The blocking read runs on the background pool so that it does not stall the calling
        // thread.
        MenuFileText file = co_await QtConcurrent::run(backgroundPool(), &readMenuFile, path);
        if (!file.text) {
            co_return ScreenMessage{QStringLiteral("Import failed: ") + file.error,
                                    MessageTone::error};
        }
        // The note on replaced text is built before the guard check, from the count readMenuFile
        // returned.
        const QString replacedNote =
            offline_menu_import::ImportChanges{.replacedTextCount = file.replacedCount}.notes();
        // If the container is gone, an empty message is returned and the import never starts.
        if (!guard) {
            co_return ScreenMessage{};
        }
        const std::shared_ptr<ManagedMenuItemsService> service =
            guard->read(managedMenuItemsServiceProvider);
        auto importing = service->importMenuItemsFromJson(std::move(*file.text));
        // The menus are read anew, without their old lists, and their reads wait for the import:
        // a large menu is not held while the file that replaces it is read.
        guard->reset(managedMenuItemsProvider);
        guard->reset(allMenuItemsProvider);
        guard->reset(ownPriceMenuItemsProvider);
        afterPendingReleases(&returnFreedMemoryToSystem);
        const MenuImportSummary summary = co_await std::move(importing);
        // The container is checked again, because it may have been destroyed while the import was
        // awaited.
        if (guard) {
            // An import can add categories and variation types as well as items.
            guard->invalidate(managedCategoriesProvider);
            guard->invalidate(categoriesProvider);
            guard->invalidate(variationTypesProvider);
        }
        // One item gives the singular sentence; any other count, 0 included, uses the plural form
        // with the number filled in.
        const QString done =
            summary.count == 1
                ? QStringLiteral("Imported or updated 1 menu item from JSON.")
                : QStringLiteral("Imported or updated %1 menu items from JSON.").arg(summary.count);
        QStringList notes;
        // The service's notes come first and the replaced-text note second. If either one is
        // present, the message becomes a warning rather than a success.
        for (const QString& note : {summary.notes, replacedNote}) {
            if (!note.isEmpty()) {
                notes << note;
            }
        }
        if (!notes.isEmpty()) {
            co_return ScreenMessage{done + u' ' + notes.join(u' '), MessageTone::warning};
        }
        co_return ScreenMessage{done, MessageTone::success};
    } catch (const std::exception& e) {
        co_return ScreenMessage{QStringLiteral("Import failed: ") +
                                    loggedFailureText("Import Menu JSON", e),
                                MessageTone::error};
    }
}

} // namespace

QCoro::Task<ScreenMessage> importMenuFile(ProviderContainer& container, QString path) {
    // Held from the file's read: the operator confirmed the import when picking the file.
    const AcceptedWrites::Hold hold;
    auto importing = readAndImportMenuFile(container, std::move(path));
    ScreenMessage message = co_await importing;
    // Only an error fails the hold. A warning, or the empty message given when the container
    // vanished, leaves the writes accepted.
    if (message.tone == MessageTone::error) {
        hold.fail(message.text);
    }
    co_return message;
}

} // namespace menu_item_management

const StateProvider<std::optional<qint64>> menu_item_management::_selectedCategoryFilterProvider{
    "_selectedCategoryFilterProvider", [](Ref) { return std::optional<qint64>(); }};
