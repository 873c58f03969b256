#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vellora {

// Where notepad mode's task bar stands.
enum class NotepadTaskBarPlacement
{
    top,
    left,
};

// "top" or "left": the stored form.
QString toStorageName(NotepadTaskBarPlacement placement);
std::optional<NotepadTaskBarPlacement> notepadTaskBarPlacementFromName(const QString& name);

// What notepad mode shows of the library: the open task tabs and the look of its task bar.
struct NotepadModeState
{
    NotepadTaskBarPlacement taskBarPlacement = NotepadTaskBarPlacement::top;
    // Tab order; no duplicates, no blank ids.
    QStringList openConversationIds;
    // One of the open ids; none means the last open tab stands for it.
    std::optional<QString> activeConversationId;
    // Tasks created in notepad mode during this run, newest first. Not kept across runs.
    QStringList recentlyCreatedConversationIds;
    // Project groups of the task bar that are collapsed. Not kept across runs.
    QStringList collapsedProjectIds;

    bool operator==(const NotepadModeState& other) const = default;
};

size_t qHash(const NotepadModeState& state, size_t seed = 0);

} // namespace vellora
