#pragma once

#include <QDateTime>

#include "features/admin/models/reservation_models.h"
#include "features/admin/providers/admin_data_service.h"

// The reservations of one day and their counts, for the current branch.
class ReservationsService final : public AdminDataService {
public:
    using AdminDataService::AdminDataService;

    // `date` is a local day as "yyyy-MM-dd"; each day is cached on its own.
    QCoro::Task<QList<Reservation>> getReservations(QString date);
    QCoro::Task<ReservationStats> getStats();
};

std::shared_ptr<ReservationsService> makeReservationsService(Ref ref);
QCoro::Task<QList<Reservation>> loadReservations(Ref ref);
QCoro::Task<ReservationStats> loadReservationStats(Ref ref);

// The day whose reservations are read; now at first, kept for the life of the application.
inline const StateProvider<QDateTime> selectedReservationDateProvider{
    "selectedReservationDateProvider", [](Ref) { return QDateTime::currentDateTime(); }};

inline const ServiceProvider<ReservationsService> reservationsServiceProvider{
    "reservationsServiceProvider", [](Ref ref) { return makeReservationsService(ref); }};
inline const FutureProvider<QList<Reservation>> reservationsProvider{
    "reservationsProvider", [](Ref ref) { return loadReservations(ref); }};
inline const FutureProvider<ReservationStats> reservationStatsProvider{
    "reservationStatsProvider", [](Ref ref) { return loadReservationStats(ref); }};
