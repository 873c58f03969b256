/*
 * Maps each presentation mode to its stored name and back, so a name read from the preferences
 * becomes a mode again.
 */
#include "app_presentation_mode.h"

namespace vellora {

QString toStorageName(AppPresentationMode mode)
{
    switch (mode) {
    case AppPresentationMode::defaultWorkspace:
        return QStringLiteral("defaultWorkspace");
    case AppPresentationMode::notepad:
        return QStringLiteral("notepad");
    }
    // Reached only for a value outside the enum, which falls back to the default mode's name.
    return QStringLiteral("defaultWorkspace");
}

std::optional<AppPresentationMode> parseAppPresentationMode(const QString& name)
{
    for (const auto mode : {AppPresentationMode::defaultWorkspace, AppPresentationMode::notepad}) {
        if (toStorageName(mode) == name)
            return mode;
    }
    return std::nullopt;
}

} // namespace vellora
