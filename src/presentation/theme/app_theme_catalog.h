#pragma once

#include "presentation/theme/app_theme_data.h"

#include <QString>

#include <array>
#include <optional>

namespace vellora {

// The nine themes; the value names are also the stored names.
enum class AppThemeId
{
    vibing,
    pineaple,
    lumen,
    prism,
    poenari,
    neon,
    aurelian,
    amethyst,
    aurora,
};

inline constexpr AppThemeId defaultAppThemeId = AppThemeId::neon;

QString toStorageName(AppThemeId id);

struct VelloraThemeDefinition
{
    AppThemeId id{};
    QString name;
    AppThemeData theme;
};

namespace AppThemeCatalog {

// Each theme is built on first use and kept for the life of the process.
const VelloraThemeDefinition& of(AppThemeId id);
// The nine themes in menu order, "Vibing" first and "Aurora" last.
const std::array<const VelloraThemeDefinition*, 9>& all();
// The theme whose stored name equals `text` exactly (case-sensitive, no trimming).
std::optional<AppThemeId> parse(const QString& text);

} // namespace AppThemeCatalog

} // namespace vellora
