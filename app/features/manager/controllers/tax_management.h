#pragma once

#include <optional>

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>

#include "core/utils/screen_message.h"
#include "features/manager/controllers/catalogue_rules.h"
#include "platform/providers/provider_container.h"

// The rules of the "Taxes" page that need no window.
namespace tax_management {

inline const QStringList kTaxTypes{QStringLiteral("percentage"), QStringLiteral("fixed")};

// The card's line under the name: the rate in its own text form ("18.0"), "%" for a
// percentage, or "Out of range" for a rate its form would refuse; " • ", then "Inclusive" or
// "Exclusive".
QString taxCardSubtitle(const QJsonObject& row);
bool taxIsActive(const QJsonObject& row);

// The values of the tax dialog while it is open.
struct TaxForm {
    std::optional<qint64> id; // the edited rule's; none for a new rule
    QString name;
    QString rateText;
    QString description; // never shown; goes back trimmed
    QString type = QStringLiteral("percentage");
    bool active = true;
    bool inclusive = false;

    static TaxForm forNewTax();
    static TaxForm forExisting(const QJsonObject& row);
    bool isEditing() const { return id.has_value(); }

    // A name that is not blank is required; the rate must be a number from 0 to 100 for a
    // percentage, an amount of 0 or more within the amount range for a fixed rate.
    std::optional<QString> validationError() const;
    // name, rate, type, is_active, is_inclusive, description. Call when valid.
    QJsonObject payload() const;
};

// Validates, saves, then has this list and the cart's price quote worked out again. Saved:
// "Tax setting saved!". Not saved: the validation message, or "Error: " and the failure.
QCoro::Task<FormSaveOutcome> saveTax(ProviderContainer& container, TaxForm form);

// "Tax rule deleted" (success), or "Error: " and the failure (error).
QCoro::Task<ScreenMessage> deleteTax(ProviderContainer& container, qint64 id);

} // namespace tax_management
