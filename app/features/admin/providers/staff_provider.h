#pragma once

#include "features/admin/models/staff_models.h"
#include "features/admin/providers/admin_data_service.h"

// The staff of the current branch and the roles of the restaurant.
class StaffService final : public AdminDataService {
public:
    using AdminDataService::AdminDataService;

    QCoro::Task<QList<StaffMember>> getStaff();
    QCoro::Task<QList<StaffRole>> getRoles();

    // The roles answer's "data": none gives none, anything but a list throws.
    static QJsonValue _rolesPayload(const QJsonValue& body);
};

std::shared_ptr<StaffService> makeStaffService(Ref ref);
QCoro::Task<QList<StaffMember>> loadStaffList(Ref ref);
QCoro::Task<QList<StaffRole>> loadStaffRoles(Ref ref);

inline const ServiceProvider<StaffService> staffServiceProvider{
    "staffServiceProvider", [](Ref ref) { return makeStaffService(ref); }};
inline const FutureProvider<QList<StaffMember>> staffListProvider{
    "staffListProvider", [](Ref ref) { return loadStaffList(ref); }};
// Roles are the restaurant's, not a branch's.
inline const FutureProvider<QList<StaffRole>> staffRolesProvider{
    "staffRolesProvider", [](Ref ref) { return loadStaffRoles(ref); }};
