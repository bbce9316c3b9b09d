/*
 * Reads one day's reservations and the reservation counts through the shared AdminDataService
 * read, and hands them to the UI through loaders that re-run when the branch, the selected day or
 * the API client changes. Each read names its path and query, a step that unwraps the answer, a
 * decoder, an offline key and the branch-scoped flag.
 */
#include "features/admin/providers/reservations_provider.h"

#include "core/network/api_client.h"
#include "core/network/api_paths.h"
#include "core/storage/offline_keys.h"
#include "features/admin/providers/branch_provider.h"

namespace {
// Both reads are passed this flag, so reservations and their counts are both read as belonging to
// the current branch.
constexpr bool kReservationsBranchScoped = true;
} // namespace

// The date goes into the query and into the offline key, so each day keeps its own cached copy.
QCoro::Task<QList<Reservation>> ReservationsService::getReservations(QString date) {
    auto reading = _read<QList<Reservation>>(
        ApiPaths::reservations(), {{QStringLiteral("date"), date}},
        [](const QJsonValue& body) {
            return _dataList(body, QStringLiteral("Failed to load reservations"));
        },
        &_decodeList<Reservation>, OfflineResourceKeys::reservations(date),
        kReservationsBranchScoped);
    co_return co_await reading;
}

QCoro::Task<ReservationStats> ReservationsService::getStats() {
    auto reading = _read<ReservationStats>(
        ApiPaths::reservationStats(), {},
        [](const QJsonValue& body) {
            return _dataValue(body, QStringLiteral("Failed to load reservation stats"));
        },
        &_decodeObject<ReservationStats>, OfflineResourceKeys::reservationStats,
        kReservationsBranchScoped);
    co_return co_await reading;
}

std::shared_ptr<ReservationsService> makeReservationsService(Ref ref) {
    return std::make_shared<ReservationsService>(ref, ref.watch(ApiClient::provider));
}

QCoro::Task<QList<Reservation>> loadReservations(Ref ref) {
    // Watched only for its changes: switching branch re-runs this loader, though the value is
    // unused.
    ref.watch(currentBranchProvider);
    const QDateTime day = ref.watch(selectedReservationDateProvider);
    std::shared_ptr<ReservationsService> service = ref.watch(reservationsServiceProvider);
    // The day is turned to local time before its date is taken, so the query and key name the
    // local calendar day.
    auto reading = service->getReservations(day.toLocalTime().date().toString(Qt::ISODate));
    co_return co_await reading;
}

QCoro::Task<ReservationStats> loadReservationStats(Ref ref) {
    // The counts take no date, so a branch change or a rebuilt service re-reads them, but a new
    // day does not.
    ref.watch(currentBranchProvider);
    std::shared_ptr<ReservationsService> service = ref.watch(reservationsServiceProvider);
    auto reading = service->getStats();
    co_return co_await reading;
}

const StateProvider<QDateTime> selectedReservationDateProvider{
    "selectedReservationDateProvider", [](Ref) { return QDateTime::currentDateTime(); }};
const ServiceProvider<ReservationsService> reservationsServiceProvider{
    "reservationsServiceProvider", [](Ref ref) { return makeReservationsService(ref); }};
const FutureProvider<QList<Reservation>> reservationsProvider{
    "reservationsProvider", [](Ref ref) { return loadReservations(ref); }};
const FutureProvider<ReservationStats> reservationStatsProvider{
    "reservationStatsProvider", [](Ref ref) { return loadReservationStats(ref); }};
