#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace vellora {

struct ConversationEditorDependencies;
class ComposerAutosave;
class EditorSelection;
class EditorSession;
class StoredDraftWatch;

// Follows the stored row of the prompt open in the composer, so that a change written there
// from elsewhere (a pull, a conflict settled by a push) reaches the composer: without unsent
// edits the composer shows the new text; with them the edits stay and go out on the row version
// they were typed on, so the server keeps both texts. The row is compared with the text the
// composer stored on the database's worker, so its own save of a large prompt is not read back.
class OpenPromptFollower : public QObject
{
    Q_OBJECT

public:
    OpenPromptFollower(const ConversationEditorDependencies& deps, EditorSession& session,
                       ComposerAutosave& autosave, EditorSelection& selection,
                       QObject* parent = nullptr);
    ~OpenPromptFollower() override;

    void dispose();

private:
    void retarget();
    void onStoredRowChanged();

    const ConversationEditorDependencies& m_deps;
    EditorSession& m_session;
    ComposerAutosave& m_autosave;
    EditorSelection& m_selection;
    std::optional<QString> m_dialogId;
    std::unique_ptr<StoredDraftWatch> m_watch;
};

} // namespace vellora
