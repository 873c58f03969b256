/*
 * Holds one opaque ARGB colour per dialog status, indexed by the status's position in
 * DialogStatus::all(). It converts between that array, a status-to-colour hash and a JSON object.
 * fromJson reduces each numeric entry to an integer; fromMap fills gaps with each status's default
 * and forces alpha to 0xFF; toJson writes the statuses in canonical order. Edits return new
 * palettes, and an unknown status leaves a palette unchanged.
 */
#include "core/status_color_palette.h"

#include "core/dialog_status.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

namespace vellora {
namespace {

constexpr quint32 opaque(qint64 color)
{
    // Keeps the low 24 bits and sets alpha to 0xFF. A negative value is masked through its two's
    // complement, so -1 gives 0xFFFFFFFF.
    return 0xFF000000u | static_cast<quint32>(color & 0xFFFFFF);
}

// Low 24 bits of the value cut toward zero, exact for any finite double.
qint64 low24BitsOf(double value)
{
    constexpr double modulus = 16777216.0;
    // fmod keeps the sign of its dividend, so a negative rest is moved into [0, 2^24). For
    // example, -1.5 truncates to -1, fmod gives -1, and the result is 16777215.
    double rest = std::fmod(std::trunc(value), modulus);
    if (rest < 0)
        rest += modulus;
    return static_cast<qint64>(rest);
}

} // namespace

StatusColorPalette::StatusColorPalette(const std::array<quint32, 5>& colors)
    : m_colors(colors)
{}

StatusColorPalette StatusColorPalette::fromMap(const QHash<QString, qint64>& colors)
{
    std::array<quint32, 5> result{};
    const QStringList& statuses = DialogStatus::all();
    for (qsizetype i = 0; i < statuses.size(); ++i) {
        const auto found = colors.constFind(statuses[i]);
        result[static_cast<size_t>(i)] =
            opaque(found != colors.cend() ? *found : qint64(DialogStatus::colorOf(statuses[i])));
    }
    return StatusColorPalette(result);
}

StatusColorPalette StatusColorPalette::defaults()
{
    return fromMap({});
}

StatusColorPalette StatusColorPalette::fromJson(const QString& json)
{
    if (json.isEmpty())
        return defaults();
    const auto parsed = nlohmann::ordered_json::parse(json.toStdString(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return defaults();
    QHash<QString, qint64> colors;
    for (const auto& [key, value] : parsed.items()) {
        // Unsigned values are masked before the cast, since one above the qint64 range would not
        // fit. Signed values keep their full value until opaque masks them.
        if (value.is_number_integer() && value.is_number_unsigned())
            colors.insert(QString::fromStdString(key),
                          static_cast<qint64>(value.get<std::uint64_t>() & 0xFFFFFF));
        else if (value.is_number_integer())
            colors.insert(QString::fromStdString(key), value.get<std::int64_t>());
        else if (value.is_number_float())
            colors.insert(QString::fromStdString(key), low24BitsOf(value.get<double>()));
    }
    return fromMap(colors);
}

quint32 StatusColorPalette::accentHexOf(const QString& status) const
{
    const qsizetype position = DialogStatus::all().indexOf(status);
    if (position < 0)
        return DialogStatus::colorOf(status);
    return m_colors[static_cast<size_t>(position)];
}

bool StatusColorPalette::usesDefaultColor(const QString& status) const
{
    // Also true for an unknown status, because accentHexOf then returns the default colour itself.
    return accentHexOf(status) == DialogStatus::colorOf(status);
}

bool StatusColorPalette::isDefault() const
{
    return *this == defaults();
}

StatusColorPalette StatusColorPalette::copyWithStatus(const QString& status, qint64 color) const
{
    const qsizetype position = DialogStatus::all().indexOf(status);
    if (position < 0)
        return *this;
    const quint32 replacement = opaque(color);
    if (m_colors[static_cast<size_t>(position)] == replacement)
        return *this;
    auto colors = m_colors;
    colors[static_cast<size_t>(position)] = replacement;
    return StatusColorPalette(colors);
}

StatusColorPalette StatusColorPalette::resetStatus(const QString& status) const
{
    return copyWithStatus(status, DialogStatus::colorOf(status));
}

StatusColorPalette::ColorMap StatusColorPalette::toMap() const
{
    ColorMap map;
    const QStringList& statuses = DialogStatus::all();
    for (qsizetype i = 0; i < statuses.size(); ++i)
        map.emplace_back(statuses[i], m_colors[static_cast<size_t>(i)]);
    return map;
}

QString StatusColorPalette::toJson() const
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& [status, color] : toMap())
        object[status.toStdString()] = color;
    return QString::fromStdString(object.dump());
}

} // namespace vellora
