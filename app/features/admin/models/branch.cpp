/*
 * Converts a branch between JSON and the struct and makes edited copies. fromJson reads through
 * two local lambdas over the json_read helpers. toJson writes every field back, with absent
 * optional texts as null, so the output always carries the keys fromJson reads. copyWith copies
 * the branch and then overwrites selected fields.
 */
#include "features/admin/models/branch.h"

#include "core/utils/json_parse_error.h"

namespace {
using json_write::textOrNull;
} // namespace

Branch Branch::fromJson(const QJsonObject& json) {
    using namespace json_read;
    // field yields undefined for a missing key; optional wraps optionalText and passes the key for
    // error messages.
    auto field = [&json](const char* key) { return json.value(QLatin1String(key)); };
    auto optional = [&](const char* key) { return optionalText(field(key), QLatin1String(key)); };
    Branch b;
    // Read as int to match the member.
    b.id = requireInt(field("id"), QStringLiteral("id"));
    // name and slug are plain strings, so they use textOrEmpty rather than optionalText.
    b.name = textOrEmpty(field("name"), QStringLiteral("name"));
    b.slug = textOrEmpty(field("slug"), QStringLiteral("slug"));
    b.address = optional("address");
    b.phone = optional("phone");
    b.logoPath = optional("logo_path");
    b.razorpayAccountId = optional("razorpay_account_id");
    b.paymentOnboardingStatus = optional("payment_onboarding_status");
    b.paymentGatewayMode = optional("payment_gateway_mode");
    // The third argument is the fallback, matching the struct's default of active.
    b.isActive = flagOr(field("is_active"), QStringLiteral("is_active"), true);
    return b;
}

QJsonObject Branch::toJson() const {
    // Every key is written, so a consumer never has to tell a missing key from null.
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("slug"), slug},
        {QStringLiteral("address"), textOrNull(address)},
        {QStringLiteral("phone"), textOrNull(phone)},
        {QStringLiteral("logo_path"), textOrNull(logoPath)},
        {QStringLiteral("razorpay_account_id"), textOrNull(razorpayAccountId)},
        {QStringLiteral("payment_onboarding_status"), textOrNull(paymentOnboardingStatus)},
        {QStringLiteral("payment_gateway_mode"), textOrNull(paymentGatewayMode)},
        {QStringLiteral("is_active"), isActive}};
}

Branch Branch::copyWith(const QString& newName, const QString& newSlug,
                        const std::optional<QString>& newLogoPath) const {
    Branch b = *this;
    b.name = newName;
    b.slug = newSlug;
    // Only nullopt keeps the old logo; a given empty string still replaces it.
    if (newLogoPath) {
        b.logoPath = newLogoPath;
    }
    return b;
}
