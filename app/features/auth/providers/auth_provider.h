#pragma once

#include <optional>

#include "features/auth/models/user.h"
#include "platform/providers/provider_container.h"

// The signed-in user, or none. Set by the session seed.
extern const StateProvider<std::optional<User>> authStateProvider;

extern const StateProvider<bool> isAuthenticatedProvider;

// Page indexes of the connected-mode shells; this edition's shell reads neither.
extern const StateProvider<int> shellIndexProvider;
extern const StateProvider<int> adminShellIndexProvider;

// Role and permission names are compared whole and with case.
bool isAdminUser(const std::optional<User>& user);
bool isManagerUser(const std::optional<User>& user);
bool isWaiterUser(const User& user);
bool hasPermission(const std::optional<User>& user, const QString& permission);
