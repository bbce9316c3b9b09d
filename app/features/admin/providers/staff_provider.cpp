/*
 * Reads the branch's staff and the restaurant's roles through the shared AdminDataService read and
 * hands them to loaders. The staff loader re-runs when the branch changes. The roles loader
 * re-runs only when the service is rebuilt.
 */
#include "features/admin/providers/staff_provider.h"

#include "core/network/api_client.h"
#include "core/network/api_paths.h"
#include "core/storage/offline_keys.h"
#include "features/admin/providers/branch_provider.h"

// Unwraps the roles answer by hand. A missing or null "data" becomes an empty list, and any value
// that is not a list throws JsonParseError instead of being decoded.
QJsonValue StaffService::_rolesPayload(const QJsonValue& body) {
    const QJsonValue data = _successfulAnswer(body, QStringLiteral("Failed to load roles"))
                                .value(QStringLiteral("data"));
    if (data.isNull() || data.isUndefined()) {
        return QJsonArray();
    }
    if (!data.isArray()) {
        throw JsonParseError(QStringLiteral("The roles are not a list"));
    }
    return data;
}

QCoro::Task<QList<StaffMember>> StaffService::getStaff() {
    // The final true marks staff as read per branch, as reservations are; getRoles passes false.
    auto reading = _read<QList<StaffMember>>(
        ApiPaths::users(), {},
        [](const QJsonValue& body) {
            // The unwrapping step is given the keys "users" and "data" for where the list may sit.
            return _dataList(body, QStringLiteral("Failed to load staff"),
                             {QStringLiteral("users"), QStringLiteral("data")});
        },
        &_decodeList<StaffMember>, OfflineResourceKeys::staffList, true);
    co_return co_await reading;
}

QCoro::Task<QList<StaffRole>> StaffService::getRoles() {
    auto reading =
        _read<QList<StaffRole>>(ApiPaths::roles(), {}, &StaffService::_rolesPayload,
                                &_decodeList<StaffRole>, OfflineResourceKeys::staffRoles, false);
    co_return co_await reading;
}

std::shared_ptr<StaffService> makeStaffService(Ref ref) {
    return std::make_shared<StaffService>(ref, ref.watch(ApiClient::provider));
}

QCoro::Task<QList<StaffMember>> loadStaffList(Ref ref) {
    ref.watch(currentBranchProvider);
    std::shared_ptr<StaffService> service = ref.watch(staffServiceProvider);
    auto reading = service->getStaff();
    co_return co_await reading;
}

QCoro::Task<QList<StaffRole>> loadStaffRoles(Ref ref) {
    // There is no branch watch here, so switching branch keeps the roles already read.
    std::shared_ptr<StaffService> service = ref.watch(staffServiceProvider);
    auto reading = service->getRoles();
    co_return co_await reading;
}
