#pragma once

#include "core/utils/new_prompt_seed_builder.h"
#include "domain/models/rows/dialog.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vellora {

struct ConversationEditorDependencies;
class AttachmentRepository;
class Clock;
class ComposerAutosave;
class ConversationRepository;
class DialogRepository;
class DialogVersionRepository;
class EditorSession;
class IdGenerator;
class ProjectRepository;
class SaveFollowUps;
class SnippetRepository;
class TagRepository;

namespace sql {
template<typename T>
class WatchedQuery;
}

// What dropping the editor state drops besides the open prompt.
struct DiscardEditorStateOptions
{
    bool clearSelectedConversation = false;
    bool removeActiveUndoSession = false;
};

// Which task is selected and which prompt the composer has open: initialising, selecting a
// task or a prompt, starting a new draft, and the saves and discards around navigation.
class EditorSelection
{
public:
    EditorSelection(const ConversationEditorDependencies& deps, EditorSession& session,
                    ComposerAutosave& autosave, SaveFollowUps& followUps);

    bool isInitialized() const { return m_initialized; }
    bool isInitializing() const { return m_initializing; }
    // Opens the latest task of the project the filter ends on, unless `restoresSelection` says
    // that the caller chooses what that project shows: then nothing is opened here, and no
    // prompt is read that the caller's choice would replace at once.
    void initialize(
        const std::function<bool(const std::optional<QString>& projectId)>& restoresSelection = {});
    void setProjectFilter(const std::optional<QString>& projectId);

    void selectConversation(const QString& conversationId,
                            const std::optional<QString>& dialogId = std::nullopt,
                            bool seedIncludedSnippets = false);
    // While held (a screen being built before its first frame), a task selected is selected
    // with no prompt open, and the prompt it would open (its text may be megabytes) waits for
    // openHeldPrompt(); nothing can be edited or saved meanwhile. Ending the hold opens nothing.
    void setHoldsPromptOpening(bool holds) { m_holdsPromptOpening = holds; }
    bool hasHeldPrompt() const { return m_heldSelection.has_value(); }
    // Opens the prompt held back, unless the selection changed since.
    void openHeldPrompt();
    // Selects the latest task of the project (all projects for none); false when there is none.
    bool selectLatestConversation(const std::optional<QString>& projectId);
    void openDialogForEditing(const QString& dialogId);
    // Loads a stored prompt into the composer (no notification).
    // `readStamp`: DialogRepository::writeStampBeforeRead() taken before the row was read.
    void loadDialog(const Dialog& dialog, std::optional<std::uint64_t> readStamp = std::nullopt);
    // The open prompt's row as a change from elsewhere wrote it, shown in the composer (the
    // text it replaces stays one undo step away).
    void showStoredChangeOfOpenDialog(const Dialog& dialog);
    void resetSelectedConversationView();
    void startNewDialogInSelectedConversation();
    void setBumpAutosaveActivity(bool enabled);

    // Saves what is pending: the composer when needed, then the checkpoint and the full-text
    // refresh at once.
    void savePendingEditsBeforeNavigation();
    // Drops the open prompt without saving it.
    void discardPendingEditorState(const DiscardEditorStateOptions& options = {});

    InitialSnippetComposition loadInitialSnippetComposition() const;
    std::unique_ptr<sql::WatchedQuery<bool>> watchHasInitialSnippets() const;

private:
    void prepareFreshDraft();
    void openNewDraft(const QString& conversationId, const QString& text);

    struct HeldSelection
    {
        QString conversationId;
        std::optional<QString> dialogId;
        bool seedIncludedSnippets = false;
    };

    const ConversationEditorDependencies& m_deps;
    EditorSession& m_session;
    ComposerAutosave& m_autosave;
    SaveFollowUps& m_followUps;
    bool m_initialized = false;
    bool m_initializing = false;
    bool m_holdsPromptOpening = false;
    std::optional<HeldSelection> m_heldSelection;
};

} // namespace vellora
