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
extern const StateProvider<QDateTime> selectedReservationDateProvider;

extern const ServiceProvider<ReservationsService> reservationsServiceProvider;
extern const FutureProvider<QList<Reservation>> reservationsProvider;
extern const FutureProvider<ReservationStats> reservationStatsProvider;
