#pragma once

#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

// Receipt logos and menu images are copied into folders of the application's own, so that a
// picture stays available after the operator moves or deletes the picked file. Call from the UI
// thread. Failures to create a folder or copy a file throw std::runtime_error.

// The path to store as the receipt logo: none for a blank path; a web address or a path where no
// file exists, trimmed and otherwise unchanged; a file already inside the logo folder, normalised;
// any other file, copied into the logo folder under a new name.
QCoro::Task<std::optional<QString>> persistReceiptLogo(std::optional<QString> path);

// Deletes the file only when it lies inside the receipt logo folder; otherwise does nothing.
QCoro::Task<void> deleteReceiptLogo(std::optional<QString> path);

namespace offline_local {

// The folders, not created: the platform's generic data folder + "Vandrell/offline-receipt-logos"
// (or "offline-menu-images"); without a usable home folder, "vandrell_offline_receipt_logos"
// (or "vandrell_offline_menu_images") in the system temporary folder.
QString _offlineReceiptLogoDirectory();
QString _offlineMenuImageDirectory();

// The widest a stored menu picture is: what the item form's picker asks for elsewhere.
constexpr int kMenuImageMaxWidth = 1200;

// As persistReceiptLogo() for the menu image folder, except that a picture wider than
// kMenuImageMaxWidth is stored scaled down to it (off the window's thread), in its own format,
// and that a file that cannot be shown as a picture is refused: std::runtime_error saying so.
QCoro::Task<std::optional<QString>> _resolveMenuItemImagePath(std::optional<QString> path);
// A copy narrowed to `maxWidth` when above 0 (scaled_picture::storeNarrowed), else a plain copy.
QCoro::Task<std::optional<QString>> _resolveLocalAssetPath(std::optional<QString> path,
                                                           QString folder, int maxWidth = 0);

// True for a copy this program made of a picked menu picture: a file in the menu image folder,
// named as _resolveMenuItemImagePath names its copies. No other file is ever removed.
bool _isOwnMenuImageCopy(const QString& path);

// True when `file` lies below `folder`, comparing whole path components of the normalised
// absolute paths ("/a/logos-old/x" is not inside "/a/logos").
bool _isInsideFolder(const QString& file, const QString& folder);

} // namespace offline_local
