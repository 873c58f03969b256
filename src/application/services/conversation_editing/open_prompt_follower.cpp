/*
 * Watches the stored row of the prompt open in the composer while that prompt is persisted, and
 * decides what a change to the row means for the composer. retarget runs on every session change
 * and rebuilds the watch only when the watched prompt id changes. The watch compares the row with
 * the text the active history last stored, through a callback. onStoredRowChanged then records the
 * row version as seen, hands the other text to the autosave when edits are unsent, or reloads the
 * prompt through the selection.
 */
#include "application/services/conversation_editing/open_prompt_follower.h"

#include "application/services/conversation_editing/composer_autosave.h"
#include "application/services/conversation_editing/editor_dependencies.h"
#include "application/services/conversation_editing/editor_selection.h"
#include "application/services/conversation_editing/editor_session.h"
#include "application/services/dialog_edit_history.h"
#include "infrastructure/repositories/dialog_repository.h"

namespace vellora {

OpenPromptFollower::OpenPromptFollower(const ConversationEditorDependencies& deps,
                                       EditorSession& session, ComposerAutosave& autosave,
                                       EditorSelection& selection, QObject* parent)
    : QObject(parent)
    , m_deps(deps)
    , m_session(session)
    , m_autosave(autosave)
    , m_selection(selection)
{
    // Any session change may switch the open prompt or persist a draft, so the target is worked
    // out again each time.
    connect(&m_session, &EditorSession::changed, this, &OpenPromptFollower::retarget);
}

OpenPromptFollower::~OpenPromptFollower() = default;

void OpenPromptFollower::dispose()
{
    // Disconnected first so no retarget runs after disposal; resetting the watch ends its
    // resultChanged connection.
    disconnect(&m_session, nullptr, this, nullptr);
    m_watch.reset();
    m_dialogId.reset();
}

void OpenPromptFollower::retarget()
{
    const std::optional<EditorContext>& context = m_session.context;
    const std::optional<QString> target =
        context && context->isPersisted ? std::optional(context->dialogId) : std::nullopt;
    // Same target: the running watch is kept instead of restarted.
    if (target == m_dialogId)
        return;
    m_dialogId = target;
    m_watch.reset();
    if (!target)
        return;
    // The callback reads the active history when it is called, not when the watch is made, so it
    // follows the stored text as saves mark it; nullopt when there is no history.
    m_watch = m_deps.dialogs.watchStoredDraft(*target, [this]() -> std::optional<QString> {
        const DialogEditHistory* history = m_session.activeHistory();
        return history ? std::optional(history->storedText()) : std::nullopt;
    });
    connect(m_watch.get(), &sql::WorkerWatchedQueryBase::resultChanged, this,
            &OpenPromptFollower::onStoredRowChanged);
}

void OpenPromptFollower::onStoredRowChanged()
{
    EditorSession& session = m_session;
    // Drops late results: after disposal, or when the composer has switched to another prompt
    // before the signal came.
    if (session.disposed || !m_watch || !m_dialogId || !session.isActive(*m_dialogId))
        return;
    const std::optional<std::optional<StoredDraftCheck>>& value = m_watch->value();
    const DialogEditHistory* history = session.activeHistory();
    // A row that went is the autosave's to meet: typing again stores a new prompt.
    if (!value || !*value || !history)
        return;
    const StoredDraftCheck& row = **value;
    if (row.matches()) {
        // The composer's own save, or a change that left the text alone (the acknowledgement
        // of its push among them): its edits now stand on this version.
        session.seenRowVersion = row.serverRowVersion;
        return;
    }
    // Unsent edits are kept and the other text is handed to the autosave instead of replacing
    // them.
    if (m_autosave.hasUnsentEdits()) {
        m_autosave.keepEditsOverStoredChange(*row.otherText);
        return;
    }
    // A row that can no longer be read is left alone.
    if (const std::optional<Dialog> dialog = m_deps.dialogs.getById(*m_dialogId))
        m_selection.showStoredChangeOfOpenDialog(*dialog);
}

} // namespace vellora

#include "moc_open_prompt_follower.cpp"
