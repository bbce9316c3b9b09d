/*
 * Reads discounts and offer campaigns from JSON, one way only, since neither type has a toJson.
 * Ids, texts and flags use the strict readers. Money values and most campaign counts use the
 * lenient ones.
 */
#include "features/admin/models/discount_models.h"

#include "features/admin/models/admin_record_fields.h"

using namespace admin_fields;

Discount Discount::fromJson(const QJsonObject& json) {
    Discount d;
    // Read first, so a record without an id throws before the rest.
    d.id = requiredInteger(json, "id");
    d.name = text(json, "name");
    d.code = text(json, "code");
    d.type = text(json, "type");
    d.value = lenientReal(json, "value");
    d.minOrderValue = optionalLenientReal(json, "min_order_value");
    d.maxDiscount = optionalLenientReal(json, "max_discount");
    d.validFrom = text(json, "valid_from");
    d.validUntil = text(json, "valid_until");
    // Discount reads these two with the strict integer reader, whereas OfferCampaign reads its
    // usage fields leniently.
    d.usageLimit = integer(json, "usage_limit");
    d.usageCount = integer(json, "usage_count");
    d.isActive = flag(json, "is_active");
    d.description = text(json, "description");
    return d;
}

OfferCampaign OfferCampaign::fromJson(const QJsonObject& json) {
    OfferCampaign c;
    c.id = requiredInteger(json, "id");
    c.name = text(json, "name");
    c.code = text(json, "code");
    c.type = text(json, "type");
    c.autoApply = flag(json, "auto_apply");
    // priority and usage_count are not optional, so absent values are left to the lenient parser.
    c.priority = lenientInteger(json, "priority");
    c.buyQuantity = optionalLenientInteger(json, "buy_quantity");
    c.getQuantity = optionalLenientInteger(json, "get_quantity");
    c.comboPrice = optionalLenientReal(json, "combo_price");
    // Absent or null lists give empty lists; each element goes through the lenient parser.
    c.eligibleItemIds = lenientIntegers(json, "eligible_item_ids");
    c.rewardItemIds = lenientIntegers(json, "reward_item_ids");
    c.isActive = flag(json, "is_active");
    c.validFrom = text(json, "valid_from");
    c.validUntil = text(json, "valid_until");
    // Read as text forms, so numeric and named days both end up as strings.
    c.daysOfWeek = textForms(json, "days_of_week");
    c.startTime = text(json, "start_time");
    c.endTime = text(json, "end_time");
    c.usageLimit = optionalLenientInteger(json, "usage_limit");
    c.usageCount = lenientInteger(json, "usage_count");
    c.stackable = flag(json, "stackable");
    c.description = text(json, "description");
    c.branchId = optionalLenientInteger(json, "branch_id");
    return c;
}
