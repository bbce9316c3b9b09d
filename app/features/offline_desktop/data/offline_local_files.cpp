/*
 * Copies picked receipt logos and menu pictures into folders of their own, and deletes logos from
 * there. The folders sit under the platform's generic data folder, or in the temporary folder when
 * no home is known. _resolveLocalAssetPath does the work for both kinds. It hands back blank, web
 * and missing paths unchanged and keeps files already inside the target folder. Any other file is
 * written there under a fresh UUID name, narrowed through picture_jobs when a width is given.
 * _isInsideFolder and _isOwnMenuImageCopy recognise files in those folders, so deletion is limited
 * to what was stored there.
 */
#include "features/offline_desktop/data/offline_local_files.h"

#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

#include "core/utils/picture_jobs.h"

namespace offline_local {
namespace {

// The generic data folder of the platform (macOS: ~/Library/Application Support; Linux: the XDG
// data folder), or none when no home folder is known.
std::optional<QString> genericDataFolder() {
    // A location is asked of QStandardPaths only when HOME or, on Linux, XDG_DATA_HOME is set; a
    // value of only whitespace counts as unset.
    const bool hasHome = !qEnvironmentVariable("HOME").trimmed().isEmpty();
#ifdef Q_OS_LINUX
    const bool hasXdgData = !qEnvironmentVariable("XDG_DATA_HOME").trimmed().isEmpty();
#else
    const bool hasXdgData = false;
#endif
    if (!hasHome && !hasXdgData) {
        return std::nullopt;
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // An empty answer also counts as no folder, so folderFor falls back to the temporary one.
    if (folder.isEmpty()) {
        return std::nullopt;
    }
    return folder;
}

// The named subfolder of the data folder, or the fallback name directly in the system temporary
// folder; nothing is created here.
QString folderFor(const QString& name, const QString& fallbackName) {
    if (const auto base = genericDataFolder()) {
        return QDir(*base).filePath(QStringLiteral("Vandrell/") + name);
    }
    return QDir(QDir::tempPath()).filePath(fallbackName);
}

// The extension with its dot, kept for the copy's name: "logo.JPG" gives ".JPG", while a name with
// no dot, only a leading dot (".hidden") or a bare trailing dot ("photo.") gives ".png".
QString extensionOf(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0) {
        return QStringLiteral(".png");
    }
    const QString extension = name.mid(dot).trimmed();
    return extension.size() > 1 ? extension : QStringLiteral(".png");
}

// Resolves a relative path against the working directory and removes ".", ".." and doubled
// separators, so that paths can be compared as text.
QString normalizedPath(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool isWebAddress(const QString& path) {
    return path.startsWith(QStringLiteral("http://")) ||
           path.startsWith(QStringLiteral("https://"));
}

} // namespace

QString _offlineReceiptLogoDirectory() {
    return folderFor(QStringLiteral("offline-receipt-logos"),
                     QStringLiteral("vandrell_offline_receipt_logos"));
}

QString _offlineMenuImageDirectory() {
    return folderFor(QStringLiteral("offline-menu-images"),
                     QStringLiteral("vandrell_offline_menu_images"));
}

bool _isInsideFolder(const QString& file, const QString& folder) {
    const QString base = normalizedPath(folder);
    // With the slash added, the folder itself does not count as inside itself: "/a/logos" does not
    // start with "/a/logos/".
    const QString prefix = base.endsWith(u'/') ? base : base + u'/';
    return normalizedPath(file).startsWith(prefix);
}

bool _isOwnMenuImageCopy(const QString& path) {
    const QFileInfo file(path);
    // Both tests must hold: the file's own folder is the menu image folder (subfolders do not
    // count), and its name before the last dot parses as a UUID.
    return normalizedPath(file.absolutePath()) == normalizedPath(_offlineMenuImageDirectory()) &&
           !QUuid::fromString(file.completeBaseName()).isNull();
}

QCoro::Task<std::optional<QString>> _resolveLocalAssetPath(std::optional<QString> path,
                                                           QString folder, int maxWidth) {
    // A missing optional and a path of only whitespace both end as an empty string, hence none.
    const QString trimmed = path.value_or(QString()).trimmed();
    if (trimmed.isEmpty()) {
        co_return std::nullopt;
    }
    // Web addresses and paths that are not regular files, folders included, come back trimmed
    // without touching the disk.
    if (isWebAddress(trimmed) || !QFileInfo(trimmed).isFile()) {
        co_return trimmed;
    }
    // The folder is made only once a file is really to be stored; mkpath also succeeds when the
    // folder already exists.
    if (!QDir().mkpath(folder)) {
        throw std::runtime_error(
            QStringLiteral("Cannot create the folder %1").arg(folder).toStdString());
    }
    // A file already in the folder is not copied again, so resolving a stored path a second time
    // keeps a single file.
    if (_isInsideFolder(trimmed, folder)) {
        co_return normalizedPath(trimmed);
    }
    // A fresh UUID per call means two picks of the same picture give two copies, and no copy lands
    // on an existing name.
    const QString target = QDir(folder).filePath(
        QUuid::createUuid().toString(QUuid::WithoutBraces) + extensionOf(trimmed));
    bool stored = false;
    if (maxWidth > 0) {
        auto storing = picture_jobs::storeNarrowed(trimmed, target, maxWidth);
        const scaled_picture::Stored result = co_await storing;
        // A non-empty unreadable field means the file could not be read as a picture;
        // cannotShowMessage turns it into the exception's text.
        if (!result.unreadable.isEmpty()) {
            throw std::runtime_error(
                scaled_picture::cannotShowMessage(result.unreadable).toStdString());
        }
        stored = result.stored;
    } else {
        // QFile::copy does not overwrite: it fails when the target already exists.
        stored = QFile::copy(trimmed, target);
    }
    if (!stored) {
        throw std::runtime_error(
            QStringLiteral("Cannot copy %1 to %2").arg(trimmed, target).toStdString());
    }
    co_return target;
}

QCoro::Task<std::optional<QString>> _resolveMenuItemImagePath(std::optional<QString> path) {
    co_return co_await _resolveLocalAssetPath(std::move(path), _offlineMenuImageDirectory(),
                                              kMenuImageMaxWidth);
}

} // namespace offline_local

QCoro::Task<std::optional<QString>> persistReceiptLogo(std::optional<QString> path) {
    co_return co_await offline_local::_resolveLocalAssetPath(
        std::move(path), offline_local::_offlineReceiptLogoDirectory());
}

QCoro::Task<void> deleteReceiptLogo(std::optional<QString> path) {
    const QString trimmed = path.value_or(QString()).trimmed();
    // Blank paths, paths without a regular file and files outside the logo folder return without
    // deleting anything.
    if (trimmed.isEmpty() || !QFileInfo(trimmed).isFile() ||
        !offline_local::_isInsideFolder(trimmed, offline_local::_offlineReceiptLogoDirectory())) {
        co_return;
    }
    QFile file(trimmed);
    // A failed removal throws with Qt's error text for the file.
    if (!file.remove()) {
        throw std::runtime_error(
            QStringLiteral("Cannot delete %1: %2").arg(trimmed, file.errorString()).toStdString());
    }
}
