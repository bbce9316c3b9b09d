#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>

// A table reservation. Read only.
struct Reservation {
    qint64 id = 0;
    std::optional<QString> customerName;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<qint64> partySize;
    std::optional<QString> date;
    std::optional<QString> time;
    std::optional<qint64> tableId;
    std::optional<QString> tableNumber; // the text form of whatever the backend sent
    std::optional<QString> status;
    std::optional<QString> notes;
    std::optional<QString> createdAt;

    // Throws JsonParseError for a missing "id" or a field of the wrong kind.
    static Reservation fromJson(const QJsonObject& json);
};

// The counts of reservations by status.
struct ReservationStats {
    std::optional<qint64> total;
    std::optional<qint64> pending;
    std::optional<qint64> confirmed;
    std::optional<qint64> seated;
    std::optional<qint64> completed;
    std::optional<qint64> cancelled;

    // Throws JsonParseError for a count that is not a whole number.
    static ReservationStats fromJson(const QJsonObject& json);
};
