/*
 * Reads a menu category from a JSON object: the id leniently through AppParser, the name as
 * required text and the slug as optional text.
 */
#include "features/pos/models/category.h"

#include "core/utils/app_parser.h"
#include "core/utils/json_parse_error.h"

Category Category::fromJson(const QJsonObject& json) {
    Category c;
    c.id = AppParser::toInt(json.value(QLatin1String("id")));
    c.name = json_read::requireText(json.value(QLatin1String("name")), QStringLiteral("name"));
    c.slug = json_read::optionalText(json.value(QLatin1String("slug")), QStringLiteral("slug"));
    return c;
}
