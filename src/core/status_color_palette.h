#pragma once

#include <QHash>
#include <QHashFunctions>
#include <QString>

#include <array>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace vellora {

// The user's opaque ARGB colour for each of the five statuses, in canonical order.
class StatusColorPalette
{
public:
    using ColorMap = std::vector<std::pair<QString, quint32>>;

    // Each status takes the map's colour or its default, made opaque (low 24 bits kept, alpha
    // 0xFF); keys that are no known status are ignored.
    static StatusColorPalette fromMap(const QHash<QString, qint64>& colors);
    static StatusColorPalette defaults();
    // Reads the stored JSON object; numeric entries count (fractions cut toward zero), all else
    // is ignored. Empty text, broken JSON or JSON that is no object give the defaults.
    static StatusColorPalette fromJson(const QString& json);

    // The palette's colour of a status; an other status gets its default colour.
    quint32 accentHexOf(const QString& status) const;
    bool usesDefaultColor(const QString& status) const;
    bool isDefault() const;

    // An other status, or an unchanged colour, leaves the palette as is.
    StatusColorPalette copyWithStatus(const QString& status, qint64 color) const;
    StatusColorPalette resetStatus(const QString& status) const;

    // The five statuses with their colours, in canonical order.
    ColorMap toMap() const;
    // The compact JSON object of toMap, the stored form.
    QString toJson() const;

    bool operator==(const StatusColorPalette& other) const = default;

private:
    explicit StatusColorPalette(const std::array<quint32, 5>& colors);

    // Indexed by canonical position.
    std::array<quint32, 5> m_colors;

    friend size_t qHash(const StatusColorPalette& palette, size_t seed)
    {
        return qHashRange(palette.m_colors.begin(), palette.m_colors.end(), seed);
    }
};

} // namespace vellora

template<>
struct std::hash<vellora::StatusColorPalette>
{
    size_t operator()(const vellora::StatusColorPalette& palette) const noexcept
    {
        return qHash(palette, 0);
    }
};
