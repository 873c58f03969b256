/*
 * Maps the task-bar placement to and from its stored name, and hashes the notepad state so it can
 * key Qt hash containers. The name lookup inverts toStorageName, so the two stay in step with the
 * enum.
 */
#include "presentation/notepad/notepad_mode_state.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

namespace vellora {

QString toStorageName(NotepadTaskBarPlacement placement)
{
    switch (placement) {
    case NotepadTaskBarPlacement::left:
        return u"left"_s;
    case NotepadTaskBarPlacement::top:
        // `top` falls through to the shared return, so any value outside the enum is also stored
        // as "top".
        break;
    }
    return u"top"_s;
}

std::optional<NotepadTaskBarPlacement> notepadTaskBarPlacementFromName(const QString& name)
{
    // Tries each placement through toStorageName, so an unknown or differently cased name gives
    // none.
    for (const auto placement : {NotepadTaskBarPlacement::top, NotepadTaskBarPlacement::left}) {
        if (toStorageName(placement) == name)
            return placement;
    }
    return std::nullopt;
}

size_t qHash(const NotepadModeState& state, size_t seed)
{
    // Hashes both the active id and whether it is set, so none and an empty id hash apart, as
    // operator== tells them apart.
    return qHashMulti(seed, static_cast<int>(state.taskBarPlacement), state.openConversationIds,
                      state.activeConversationId.value_or(QString()),
                      state.activeConversationId.has_value(), state.recentlyCreatedConversationIds,
                      state.collapsedProjectIds);
}

} // namespace vellora
