#pragma once

#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

#include "features/admin/models/branch.h"
#include "features/auth/models/user.h"

class ProviderContainer;

// Preferences of the branch profile. Name and slug are stored as given; the logo path trimmed,
// and its key is removed when the branch has no logo.
inline constexpr const char* offlineDesktopBranchNameKey = "offline_desktop_branch_name";
inline constexpr const char* offlineDesktopBranchSlugKey = "offline_desktop_branch_slug";
inline constexpr const char* offlineDesktopBranchLogoPathKey = "offline_desktop_branch_logo_path";

// The one operator of this edition: id 1, "Offline Operator", branch 1, "super_admin".
const User& offlineDesktopSeedUser();

// Branch 1, "Offline Branch", slug "offline-branch", active, every other field empty.
Branch offlineDesktopDefaultBranch();

// The default branch with the stored name, slug and logo path overlaid. Only an absent key
// falls back to the default: a stored empty name stays empty.
QCoro::Task<Branch> loadOfflineDesktopBranchProfile();

// Stores the profile, makes it the current branch and hands name and logo to the printer.
// A blank logo path counts as no logo. Failures of the preferences store or of the printer
// reach the caller; the steps already done stay done. UI thread.
QCoro::Task<void> saveOfflineDesktopBranchProfile(ProviderContainer& container, QString name,
                                                  QString slug, std::optional<QString> logoPath);

// Signs the operator in, sets the branch of the stored profile, applies the receipt branding
// (the first use of the printer service) and loads the per-table cart drafts. Errors reach
// the caller. UI thread.
QCoro::Task<void> seedOfflineDesktopSession(ProviderContainer& container);
