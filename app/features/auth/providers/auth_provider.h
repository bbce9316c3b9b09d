#pragma once

#include <optional>

#include "features/auth/models/user.h"
#include "platform/providers/provider_container.h"

// The signed-in user, or none. Set by the session seed.
inline const StateProvider<std::optional<User>> authStateProvider{
    "authStateProvider", [](Ref) { return std::optional<User>(); }};

inline const StateProvider<bool> isAuthenticatedProvider{"isAuthenticatedProvider",
                                                         [](Ref) { return false; }};

// Page indexes of the connected-mode shells; this edition's shell reads neither.
inline const StateProvider<int> shellIndexProvider{"shellIndexProvider", [](Ref) { return 0; }};
inline const StateProvider<int> adminShellIndexProvider{"adminShellIndexProvider",
                                                        [](Ref) { return 0; }};

// Role and permission names are compared whole and with case.
bool isAdminUser(const std::optional<User>& user);
bool isManagerUser(const std::optional<User>& user);
bool isWaiterUser(const User& user);
bool hasPermission(const std::optional<User>& user, const QString& permission);
