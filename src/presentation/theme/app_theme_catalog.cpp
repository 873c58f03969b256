/*
 * Gives each theme id its stored name, display name and builder through one table, and hands out
 * the built themes. The table is indexed by the enum's integer value, so its rows must stay in the
 * same order as `AppThemeId`. `of` builds a theme the first time it is asked for and caches it in
 * a function-local array for the rest of the process. `all` fills its list by calling `of` for
 * every index, so its first call builds all nine themes. `parse` searches the same table for a
 * matching stored name.
 */
#include "presentation/theme/app_theme_catalog.h"

#include "presentation/theme/app_theme.h"

#include <memory>

namespace vellora {
namespace {

struct ThemeEntry
{
    // The text that is persisted and that `parse` matches against.
    const char* storedName;
    const char* displayName;
    AppThemeData (*build)();
};

// Row N belongs to `AppThemeId(N)`; for example, row 5 is neon. Reordering rows without reordering
// the enum would give ids the wrong names and builders.
constexpr ThemeEntry kThemeEntries[] = {
    {"vibing", "Vibing", &AppTheme::buildVibing},
    {"pineaple", "Pineaple", &AppTheme::buildPineaple},
    {"lumen", "Lumen", &AppTheme::buildLumen},
    {"prism", "Prism", &AppTheme::buildPrism},
    {"poenari", "Poenari", &AppTheme::buildPoenari},
    {"neon", "Neon", &AppTheme::buildNeon},
    {"aurelian", "Aurelian", &AppTheme::buildAurelian},
    {"amethyst", "Amethyst", &AppTheme::buildAmethyst},
    {"aurora", "Aurora", &AppTheme::buildAurora},
};

} // namespace

QString toStorageName(AppThemeId id)
{
    // `id` must be one of the nine enumerators, because its value indexes the table directly.
    return QString::fromLatin1(kThemeEntries[int(id)].storedName);
}

const VelloraThemeDefinition& AppThemeCatalog::of(AppThemeId id)
{
    // Built on first use (building derives a colour scheme) and kept; themes are read on the UI
    // thread only.
    static std::array<std::unique_ptr<const VelloraThemeDefinition>, 9> built;
    // A reference into the cache, so assigning to it fills the cache for later calls.
    auto& slot = built[size_t(id)];
    // Once filled, a slot is never reset. References returned earlier therefore stay valid.
    if (!slot) {
        const ThemeEntry& entry = kThemeEntries[int(id)];
        slot = std::make_unique<const VelloraThemeDefinition>(
            VelloraThemeDefinition{id, QString::fromLatin1(entry.displayName), entry.build()});
    }
    return *slot;
}

const std::array<const VelloraThemeDefinition*, 9>& AppThemeCatalog::all()
{
    // The lambda runs once, on the first call. Each later call returns the same nine pointers.
    static const std::array<const VelloraThemeDefinition*, 9> definitions = [] {
        std::array<const VelloraThemeDefinition*, 9> result{};
        for (int index = 0; index < 9; ++index)
            result[size_t(index)] = &of(AppThemeId(index));
        return result;
    }();
    return definitions;
}

std::optional<AppThemeId> AppThemeCatalog::parse(const QString& text)
{
    for (int index = 0; index < 9; ++index) {
        // An exact QString comparison: "neon" gives `AppThemeId::neon`, while "Neon" or " neon"
        // give nullopt.
        if (text == QLatin1StringView(kThemeEntries[index].storedName))
            return AppThemeId(index);
    }
    return std::nullopt;
}

} // namespace vellora
