/*
 * Defines the app-wide state slots for the signed-in user, the signed-in flag and the two shell
 * page indexes, which start as none, false and 0. Also holds the checks over a user's roles and
 * permissions.
 */
#include "features/auth/providers/auth_provider.h"

// No user is never an admin; either "admin" or "super_admin" is enough.
bool isAdminUser(const std::optional<User>& user) {
    return user && (user->roles.contains(QStringLiteral("admin")) ||
                    user->roles.contains(QStringLiteral("super_admin")));
}

bool isManagerUser(const std::optional<User>& user) {
    return user && user->roles.contains(QStringLiteral("manager"));
}

// Takes a plain user, so the caller must already hold one.
bool isWaiterUser(const User& user) {
    return user.roles.contains(QStringLiteral("waiter"));
}

bool hasPermission(const std::optional<User>& user, const QString& permission) {
    return user && user->permissions.contains(permission);
}

const StateProvider<std::optional<User>> authStateProvider{
    "authStateProvider", [](Ref) { return std::optional<User>(); }};
const StateProvider<bool> isAuthenticatedProvider{"isAuthenticatedProvider",
                                                  [](Ref) { return false; }};
const StateProvider<int> shellIndexProvider{"shellIndexProvider", [](Ref) { return 0; }};
const StateProvider<int> adminShellIndexProvider{"adminShellIndexProvider", [](Ref) { return 0; }};
