#pragma once

#include <optional>

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include "core/utils/screen_message.h"
#include "platform/providers/provider_container.h"

// The rules of the "Menu Mgmt" page that need no window: which rows show, how a card reads its
// row, the layout by window width, and the delete and import operations.
namespace menu_item_management {

// The category chosen by the page's chips; none means every category. Lives as long as the
// application, so it survives leaving and re-creating the page.
extern const StateProvider<std::optional<qint64>> _selectedCategoryFilterProvider;

inline const QString kManageMenuItemsPermission = QStringLiteral("manage_menu_items");

// What a card shows of one row of managedMenuItemsProvider.
struct MenuItemCardData {
    std::optional<qint64> id; // none when the row's id is not an integer
    QString name;
    QString priceText;    // "₹" and two decimals
    QString categoryName; // "Uncategorized" without a category name
    bool available = false;
    bool addon = false;
    bool variations = false;
    std::optional<QString> imagePath;
    std::optional<QString> prepTimeBadge; // "15m"
};
MenuItemCardData menuItemCardData(const QJsonObject& row);

// The rows whose lower-cased name contains the lower-cased search text (not trimmed) and whose
// category is the filter's (any, without a filter), in the given order.
QList<QJsonObject> visibleMenuItems(const QList<QJsonObject>& rows, const QString& search,
                                    std::optional<qint64> category);

// A list of cards below a window width of 850, else a grid of 4 columns from 1100, 3 below.
bool usesListLayout(double windowWidth);
int gridColumns(double windowWidth);
inline constexpr double gridCellAspectRatio = 0.78; // width / height

// The signed-in user holds "manage_menu_items"; read anew at each call.
bool canManageMenuItems(ProviderContainer& container);

inline const QString kDeletePermissionMessage =
    QStringLiteral("You do not have permission to delete menu items.");
inline const QString kManagePermissionMessage =
    QStringLiteral("You do not have permission to manage menu items.");
inline const QString kImportUnavailableMessage =
    QStringLiteral("Menu JSON import is available in the offline desktop build only.");
inline const QString kEmptyFileMessage = QStringLiteral("The selected JSON file is empty.");
inline const QString kNotUtf8Message =
    QStringLiteral("The selected file is not UTF-8 text. Save the menu as UTF-8 and import it "
                   "again.");

// Deletes the item, then has the management list and the point-of-sale menu read again.
// "Menu item deleted" (plain), or "Error: " and the failure (error).
QCoro::Task<ScreenMessage> deleteMenuItem(ProviderContainer& container, qint64 id);

// The text of a chosen menu file: read and decoded as UTF-8 (malformed sequences become the
// replacement character, and are counted), or as UTF-16 or UTF-32 when a byte-order mark says
// so; or the reason it cannot be imported (UTF-16 without a mark among them). Reads a file no
// larger than the import accepts, so a huge file is refused without loading it. Blocking: call
// off the UI thread.
struct MenuFileText {
    std::optional<QString> text;
    QString error;
    int replacedCount = 0; // malformed stretches replaced
};
MenuFileText readMenuFile(const QString& path);

// Imports the menu file at `path`: reads it on a worker thread, hands the text to the menu
// item service and has every list that an import can change read again. "Imported or updated
// N menu items from JSON." ("1 menu item" for one; success), followed by the notes on values the
// import changed or items it left out (then a warning), or "Import failed: " and the reason
// (error).
QCoro::Task<ScreenMessage> importMenuFile(ProviderContainer& container, QString path);

} // namespace menu_item_management
