/*
 * Stores each mode's placement under its own preference key, as a JSON object of left, top, width,
 * height and maximized. A stored placement is read back only when every member is present and well
 * formed.
 */
#include "window_placement_store.h"

#include "infrastructure/preferences/preference_store.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace vellora {

namespace {

// Any JSON number qualifies, integer or floating. A missing member, another type or a non-finite
// value gives nothing.
std::optional<double> finiteNumberMember(const nlohmann::json& object, const char* name)
{
    const auto it = object.find(name);
    if (it == object.end() || !it->is_number())
        return std::nullopt;
    const double value = it->get<double>();
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

SharedPreferencesWindowPlacementStore::SharedPreferencesWindowPlacementStore(
    PreferenceStore& preferences)
    : m_preferences(preferences)
{}

QString SharedPreferencesWindowPlacementStore::key(AppPresentationMode mode)
{
    // The notepad placement, for example, lives under "app.windowPlacement.v1.notepad".
    return u"app.windowPlacement.v1." + toStorageName(mode);
}

std::optional<WindowPlacement>
SharedPreferencesWindowPlacementStore::read(AppPresentationMode mode) const
{
    const auto text = m_preferences.string(key(mode));
    if (!text || text->isEmpty())
        return std::nullopt;
    // Parsing without exceptions yields a discarded value on malformed text, which fails the
    // object test below.
    const nlohmann::json json = nlohmann::json::parse(text->toStdString(), nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    const auto left = finiteNumberMember(json, "left");
    const auto top = finiteNumberMember(json, "top");
    const auto width = finiteNumberMember(json, "width");
    const auto height = finiteNumberMember(json, "height");
    const auto maximized = json.find("maximized");
    if (!left || !top || !width || !height || *width <= 0 || *height <= 0 ||
        maximized == json.end() || !maximized->is_boolean()) {
        return std::nullopt;
    }
    const auto bounds = WindowBounds::fromSize(*left, *top, *width, *height);
    // Finite parts can still add up to an infinite right or bottom edge, which this rejects.
    if (!isValidWindowBounds(bounds))
        return std::nullopt;
    return WindowPlacement{bounds, maximized->get<bool>()};
}

void SharedPreferencesWindowPlacementStore::write(AppPresentationMode mode,
                                                  const WindowPlacement& placement)
{
    // Invalid bounds are dropped silently and the earlier placement stays.
    if (!isValidWindowBounds(placement.bounds))
        return;
    // Ordered JSON keeps the members in the order written; width and height are stored, not the
    // right and bottom edges.
    nlohmann::ordered_json json;
    json["left"] = placement.bounds.left;
    json["top"] = placement.bounds.top;
    json["width"] = placement.bounds.width();
    json["height"] = placement.bounds.height();
    json["maximized"] = placement.maximized;
    m_preferences.setString(key(mode), QString::fromStdString(json.dump()));
}

} // namespace vellora
