/*
 * Turns the timeline query's JSON array of tag names into a list of names.
 */
#include "domain/models/dialog_list_item.h"

#include "core/utils/text_normalizer.h"

#include <nlohmann/json.hpp>

namespace vellora {

QStringList DialogListItem::tagNamesFromJson(const QString& jsonArray)
{
    // Parsing without exceptions gives a discarded value for malformed text, which is not an
    // array, so bad input yields no names.
    const nlohmann::json names = nlohmann::json::parse(jsonArray.toStdString(), nullptr, false);
    QStringList result;
    if (!names.is_array())
        return result;
    for (const auto& name : names) {
        if (!name.is_string())
            continue;
        QString text = QString::fromStdString(name.get<std::string>());
        // The trim only tests for blank names; the name is kept untrimmed.
        if (!TextNormalizer::trim(text).isEmpty())
            result.append(std::move(text));
    }
    return result;
}

} // namespace vellora
