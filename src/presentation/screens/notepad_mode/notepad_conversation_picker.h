#pragma once

#include "domain/models/conversation_list_order_record.h"
#include "domain/models/rows/project.h"

#include <QString>

#include <optional>
#include <vector>

class QWidget;

namespace vellora {

class AnchoredDropdownSurface;
struct NotepadTaskBarLook;

// The top bar's list of every visible task: status dot, title and project of each, a check mark
// on the selected one. Opens under `anchor` in its window; the surface's `finished` carries the
// index of the chosen record. None when the anchor has no window.
AnchoredDropdownSurface*
showNotepadConversationPicker(const NotepadTaskBarLook& look, const QWidget& anchor,
                              std::vector<ConversationListOrderRecord> records,
                              const std::vector<Project>& projects,
                              std::optional<QString> selectedId);

} // namespace vellora
