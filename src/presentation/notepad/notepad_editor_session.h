#pragma once

#include "application/services/composer_text_controller.h"
#include "core/utils/text_editing_value.h"
#include "domain/models/dialog_list_item.h"

#include <QPointer>
#include <QString>

#include <optional>
#include <vector>

namespace vellora {

// The editor state of one open task tab, kept while the tab is open so that a switch back shows
// its text, selection and prompt at once. Its text controller belongs to the notepad mode
// controller, which releases it later than the session ends (a view bound in the same turn keeps
// a QPointer and sees it go).
class NotepadEditorSession
{
public:
    NotepadEditorSession(QString conversationId, ComposerTextController& composer,
                         std::optional<QString> dialogId);

    const QString& conversationId() const { return m_conversationId; }
    ComposerTextController* composerController() const { return m_composer; }
    const std::optional<QString>& dialogId() const { return m_dialogId; }
    const std::vector<DialogListItem>& dialogItems() const { return m_dialogItems; }

    // Sets the prompt; replaces the editor value only when it differs, so that an equal value
    // notifies nobody.
    void updateEditorState(const std::optional<QString>& dialogId, const TextEditingValue& value);
    // The task's prompt list as last delivered; notifies nobody.
    void updateDialogItems(std::vector<DialogListItem> items);

private:
    QString m_conversationId;
    QPointer<ComposerTextController> m_composer;
    std::optional<QString> m_dialogId;
    std::vector<DialogListItem> m_dialogItems;
};

} // namespace vellora
