#pragma once

#include <optional>
#include <variant>

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>

#include "features/admin/models/pricing_zone.h"

class ProviderContainer;

// The logic of the "Pricing Zones" page, kept apart from its widgets so it can be tested
// without a window.

// The markup types the zone dialog offers, with their chip labels, in order.
struct ZoneMarkupChoice {
    QString type;
    QString label;
};
const QList<ZoneMarkupChoice>& zoneMarkupChoices();
// "Adjustment (%)" or "Adjustment (₹)"; empty for "none", which has no adjustment field.
QString zoneAdjustmentLabel(const QString& type);

// The fields of the zone dialog while it is open.
struct ZoneForm {
    std::optional<qint64> existingId;
    QString name;
    QString description;
    QString adjustment = QStringLiteral("0");
    QString type = QStringLiteral("none");

    static ZoneForm forNew() { return {}; }
    static ZoneForm forEdit(const PricingZone& zone);

    bool isEdit() const { return existingId.has_value(); }
    bool showsAdjustment() const { return type != QLatin1String("none"); }

    struct Ignored {};
    struct Refused {
        QString message;
    };
    // The zone body: name, description (when given), type and value (the integer 0 for
    // "none", else the adjustment read as a number, empty as 0). The active flag is not sent.
    // Nothing for a blank name; an adjustment that cannot be read is refused.
    std::variant<QJsonObject, Ignored, Refused> payload() const;
};

// How a zone change went: done, nothing to do, or failed with the operator's message.
struct ZoneOutcome {
    enum class Status { done, ignored, failed };
    Status status = Status::ignored;
    QString message;
};

// Creates or updates the zone. After a success the zones are read again, and so are the
// tables, the menu and the cart's quote, which price by zone.
QCoro::Task<ZoneOutcome> saveZone(ProviderContainer& container, ZoneForm form);
// Deletes the zone; the same providers are read again.
QCoro::Task<ZoneOutcome> deleteZone(ProviderContainer& container, qint64 zoneId);
