/*
 * Builds the signed-in state of the offline edition from fixed values and the preferences store,
 * with no backend involved. The seed user and the default branch are constants, and the branch
 * profile is the default branch overlaid with stored values. Seeding writes the auth state and the
 * branch into the container, then sets printer branding and loads table drafts. Saving writes the
 * preferences first and only then updates the current branch and the printer. Each preference
 * write goes through requireWritten, so a false return stops the sequence at that key.
 */
#include "features/offline_desktop/providers/offline_desktop_session.h"

#include <stdexcept>

#include "core/printer/printer_service.h"
#include "features/admin/providers/branch_provider.h"
#include "features/auth/providers/auth_provider.h"
#include "features/pos/providers/table_cart_drafts_provider.h"
#include "platform/preferences/preferences.h"
#include "platform/providers/provider_container.h"

namespace {

// Turns a false return from the preferences store into a runtime_error that names the key. The
// caller's later steps then never run.
void requireWritten(bool written, const char* key) {
    if (!written) {
        throw std::runtime_error(std::string("Could not save the preference ") + key + ".");
    }
}

} // namespace

const User& offlineDesktopSeedUser() {
    // Built by the lambda on the first call only. Every caller gets a reference to this one object
    // for the life of the program.
    static const User user = [] {
        User u;
        u.id = 1;
        u.name = QStringLiteral("Offline Operator");
        u.email = QStringLiteral("operator@offline.local");
        u.branchId = 1;
        u.tenantId = 1;
        u.roles = {QStringLiteral("super_admin")};
        u.permissions = {
            QStringLiteral("manage_pos"),        QStringLiteral("manage_categories"),
            QStringLiteral("manage_menu_items"), QStringLiteral("view_tables"),
            QStringLiteral("manage_inventory"),  QStringLiteral("view_order_history"),
            QStringLiteral("manage_settings"),   QStringLiteral("manage_pricing_zones"),
            QStringLiteral("manage_taxes"),      QStringLiteral("view_dashboard"),
            QStringLiteral("view_reports"),
        };
        u.isSubscribed = true;
        u.plan.code = QStringLiteral("offline_desktop");
        u.plan.modules = {
            QStringLiteral("module.pos"),       QStringLiteral("module.tables"),
            QStringLiteral("module.inventory"), QStringLiteral("module.reports"),
            QStringLiteral("module.discounts"), QStringLiteral("module.analytics"),
        };
        return u;
    }();
    return user;
}

Branch offlineDesktopDefaultBranch() {
    Branch branch;
    branch.id = 1;
    branch.name = QStringLiteral("Offline Branch");
    branch.slug = QStringLiteral("offline-branch");
    branch.isActive = true;
    return branch;
}

QCoro::Task<Branch> loadOfflineDesktopBranchProfile() {
    const Preferences& preferences = Preferences::instance();
    Branch branch = offlineDesktopDefaultBranch();
    if (auto name = preferences.getString(QString::fromLatin1(offlineDesktopBranchNameKey))) {
        branch.name = *name;
    }
    if (auto slug = preferences.getString(QString::fromLatin1(offlineDesktopBranchSlugKey))) {
        branch.slug = *slug;
    }
    // Unlike name and slug, the stored logo path replaces the default outright. An absent key
    // therefore leaves the branch without a logo.
    branch.logoPath = preferences.getString(QString::fromLatin1(offlineDesktopBranchLogoPathKey));
    co_return branch;
}

QCoro::Task<void> saveOfflineDesktopBranchProfile(ProviderContainer& container, QString name,
                                                  QString slug, std::optional<QString> logoPath) {
    Preferences& preferences = Preferences::instance();
    // Name is written before slug and logo. If the slug write fails, the new name is already
    // stored, while the current branch and printer keep their old values.
    requireWritten(preferences.setString(QString::fromLatin1(offlineDesktopBranchNameKey), name),
                   offlineDesktopBranchNameKey);
    requireWritten(preferences.setString(QString::fromLatin1(offlineDesktopBranchSlugKey), slug),
                   offlineDesktopBranchSlugKey);
    // A blank path is no logo: the branch must not carry a path that names no file.
    if (logoPath && logoPath->trimmed().isEmpty()) {
        logoPath.reset();
    }
    if (logoPath) {
        // The stored text is trimmed, so " /logo.png " is written as "/logo.png".
        requireWritten(preferences.setString(QString::fromLatin1(offlineDesktopBranchLogoPathKey),
                                             logoPath->trimmed()),
                       offlineDesktopBranchLogoPathKey);
    } else {
        // The key is removed rather than set to an empty string. A later load then gets no value
        // and yields a branch without a logo.
        requireWritten(preferences.remove(QString::fromLatin1(offlineDesktopBranchLogoPathKey)),
                       offlineDesktopBranchLogoPathKey);
    }
    // Starting from the default keeps id 1 and the active flag fixed. Only name, slug and logo
    // come from the caller.
    Branch branch = offlineDesktopDefaultBranch();
    branch.name = name;
    branch.slug = slug;
    branch.logoPath = logoPath;
    currentBranchProvider.set(container, branch);
    // Unlike seeding, this passes a third argument, which is true exactly when the branch has no
    // logo.
    container.read(printerServiceProvider)
        ->setRestaurantBranding(branch.name, branch.logoPath, !branch.logoPath.has_value());
    co_return;
}

QCoro::Task<void> seedOfflineDesktopSession(ProviderContainer& container) {
    // The user is set before the first await, so the operator stays signed in even if loading the
    // profile or the drafts throws later.
    authStateProvider.set(container, offlineDesktopSeedUser());
    isAuthenticatedProvider.set(container, true);
    Branch branch = co_await loadOfflineDesktopBranchProfile();
    currentBranchProvider.set(container, branch);
    // The first read creates the printer service, which starts connecting to its printer.
    container.read(printerServiceProvider)->setRestaurantBranding(branch.name, branch.logoPath);
    // Drafts load last. An error here reaches the caller after sign-in, branch and branding are
    // already in place.
    co_await loadPersistedTableDrafts(container);
}
