/*
 * Holds one tab's text controller, prompt id and prompt list: updateEditorState always stores the
 * prompt, and it pushes a value into the controller only when that value differs.
 */
#include "presentation/notepad/notepad_editor_session.h"

#include "application/services/composer_text_controller.h"

namespace vellora {

NotepadEditorSession::NotepadEditorSession(QString conversationId, ComposerTextController& composer,
                                           std::optional<QString> dialogId)
    : m_conversationId(std::move(conversationId))
    , m_composer(&composer)
    , m_dialogId(std::move(dialogId))
{}

void NotepadEditorSession::updateEditorState(const std::optional<QString>& dialogId,
                                             const TextEditingValue& value)
{
    m_dialogId = dialogId;
    // Once the controller is deleted the QPointer is null and the value is not applied.
    if (m_composer && m_composer->value() != value)
        m_composer->setValue(value);
}

void NotepadEditorSession::updateDialogItems(std::vector<DialogListItem> items)
{
    m_dialogItems = std::move(items);
}

} // namespace vellora
