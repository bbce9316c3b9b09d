#include "features/auth/providers/auth_provider.h"

bool isAdminUser(const std::optional<User>& user) {
    return user && (user->roles.contains(QStringLiteral("admin")) ||
                    user->roles.contains(QStringLiteral("super_admin")));
}

bool isManagerUser(const std::optional<User>& user) {
    return user && user->roles.contains(QStringLiteral("manager"));
}

bool isWaiterUser(const User& user) {
    return user.roles.contains(QStringLiteral("waiter"));
}

bool hasPermission(const std::optional<User>& user, const QString& permission) {
    return user && user->permissions.contains(permission);
}
