#pragma once

#include "application/services/conversation_editing/autosave_activity_bump.h"
#include "core/utils/text_editing_value.h"
#include "domain/models/conversation_reveal_signal.h"
#include "domain/models/editor_context.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <unordered_map>

namespace vellora {

class ComposerTextController;
class DialogEditHistory;
struct Dialog;

// The cached stored row of the prompt open in the composer, so a text save needs no read.
struct PersistedDialogState
{
    QString dialogId;
    QString conversationId;
    QString status;
    qint64 currentVersionNumber = 0;
    std::optional<qint64> completedAt;
    std::optional<qint64> reopenedAt;

    static PersistedDialogState of(const Dialog& row);
};

// The state the parts of the editing service share: the selection, what the composer has open,
// the composer itself with one undo history per prompt, and the change tracking of the autosave.
// Each part changes it through its own operations; the views read it through the service.
class EditorSession : public QObject
{
    Q_OBJECT

public:
    explicit EditorSession(QObject* parent = nullptr);
    ~EditorSession() override;

    ComposerTextController& composer() const { return *m_composer; }

    // Whether `dialogId` is the prompt the composer has open.
    bool isActive(const QString& dialogId) const;
    DialogEditHistory* activeHistory() const;
    // The prompt's history, made from `value` when it has none yet.
    DialogEditHistory& historyFor(const QString& dialogId, const TextEditingValue& value,
                                  bool freshDraft);
    // Shows the prompt's history (made from `value` when new) in the composer.
    void bindComposerToHistory(const QString& dialogId, const TextEditingValue& value,
                               bool freshDraft);
    void dropHistory(const QString& dialogId);
    void moveHistory(const QString& fromDialogId, const QString& toDialogId);
    // A save wrote `text` for the prompt.
    void markTextStored(const QString& dialogId, const QString& text);

    // Writes the composer without the change listener seeing it.
    void writeComposerSilently(const TextEditingValue& value);
    bool isWritingComposerSilently() const { return m_writingSilently; }

    void resetChangeTracking(const QString& text);
    // The context after a save of `revision`: still unsaved when typing went on meanwhile.
    void markContextSaved(qint64 revision, bool persisted);
    // Forgets the tags, attachments, cached row and loaded text of the open prompt.
    void clearOpenPromptDetails();

    void notifyChanged() { emit changed(); }

    // Attachment imports running for a prompt: until they end, a prompt without text is kept.
    void beginAttachmentImport(const QString& dialogId) { ++m_importsByDialog[dialogId]; }
    void endAttachmentImport(const QString& dialogId)
    {
        if (--m_importsByDialog[dialogId] < 1)
            m_importsByDialog.remove(dialogId);
    }
    bool isImportingAttachments(const QString& dialogId) const
    {
        return m_importsByDialog.contains(dialogId);
    }
    // The activity time of a save of `conversationId` at `at` when the bump is armed for it;
    // the reveal request goes out then.
    std::optional<qint64> takeActivityBump(const QString& conversationId, qint64 at);

    std::optional<QString> projectFilterId;
    std::optional<QString> selectedConversationId;
    // The prompt the last selection asked to show.
    std::optional<QString> requestedDialogId;
    std::optional<EditorContext> context;
    QStringList tagNames;
    int attachmentCount = 0;
    std::optional<PersistedDialogState> persistedDialog;
    // The text the open prompt had when loaded (its latest version's, else its draft).
    QString baselineText;
    // The server row version of the open prompt's stored text as the composer last knew it.
    std::optional<qint64> seenRowVersion;
    // Set when a change from elsewhere (a pull) rewrote the open prompt's row under edits not
    // yet handed to the outbox: the version those edits were typed on. They, and every edit
    // after them, go out on it until the composer shows the stored text again, so the server
    // meets them as a conflict and keeps both texts instead of the later one only.
    std::optional<qint64> heldBaseRowVersion;
    // The composer text the listener last saw; its revision grows with every text change, and
    // the saved revision is the one the last persist pass wrote.
    QString lastComposerText;
    qint64 composerRevision = 0;
    qint64 savedRevision = 0;
    AutosaveActivityBump activityBump;
    std::optional<ConversationRevealSignal> revealSignal;
    bool disposed = false;

signals:
    void changed();
    void conversationRevealRequested(const vellora::ConversationRevealSignal& signal);

private:
    QHash<QString, int> m_importsByDialog;
    std::unique_ptr<ComposerTextController> m_composer;
    std::unordered_map<QString, std::unique_ptr<DialogEditHistory>> m_histories;
    bool m_writingSilently = false;
};

} // namespace vellora
