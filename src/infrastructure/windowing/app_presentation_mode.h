#pragma once

#include <QString>

#include <optional>

namespace vellora {

// The two presentation modes of the main window; each keeps its own window placement.
enum class AppPresentationMode
{
    defaultWorkspace,
    notepad,
};

// "defaultWorkspace", "notepad": part of the stored placement keys.
QString toStorageName(AppPresentationMode mode);
std::optional<AppPresentationMode> parseAppPresentationMode(const QString& name);

} // namespace vellora
