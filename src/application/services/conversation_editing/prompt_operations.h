#pragma once

#include "domain/models/attachment_import_source.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace vellora {

struct ConversationEditorDependencies;
class AppDatabase;
class AttachmentImportQueue;
class AttachmentRepository;
class AttachmentStorageService;
class Clock;
class ComposerAutosave;
class ConversationRepository;
class ConversationSyncRunner;
class DialogRepository;
class DialogVersionRepository;
class EditorOutbox;
class EditorSelection;
class EditorSession;
class IdGenerator;
class LocalDeletePurgeService;
class SaveFollowUps;
class SnippetRepository;
struct StoredAttachmentFile;
class TagRepository;

// What the views do to one prompt or to the prompts of one task: versions, statuses, tags,
// attachments, snippet insertion, order, and the composer's caret and selection.
class PromptOperations
{
public:
    PromptOperations(const ConversationEditorDependencies& deps, EditorSession& session,
                     ComposerAutosave& autosave, EditorSelection& selection,
                     SaveFollowUps& followUps, EditorOutbox& outbox,
                     ConversationSyncRunner& syncRunner);
    // Cancels the attachment imports still running; their files go with them.
    ~PromptOperations();

    void saveVersion();
    void setDialogStatus(const QString& dialogId, const QString& status);
    void setAllDialogsStatus(const QString& conversationId, const QString& status);
    void replaceCurrentTags(const QStringList& names);
    void removeTagFromDialog(const QString& dialogId, const QString& tagName);
    void ensureActiveDialogExistsForAttachmentImport();
    // Copies the files off the UI thread; see ConversationEditorService.
    QFuture<void> attachSources(const QList<AttachmentImportSource>& sources);
    QFuture<void> attachPaths(const QStringList& paths);
    void removeAttachment(const QString& attachmentId);
    void insertSnippet(const QString& snippetId);
    void moveDialogUp(const QString& dialogId);
    void moveDialogDown(const QString& dialogId);
    void selectComposerTextRange(qsizetype start, qsizetype end);
    void moveComposerCaretTo(qsizetype offset);

private:
    // Saves the composer as a new version of the prompt; whether the server or the outbox knew
    // the prompt before, or none when no version was saved.
    std::optional<bool> saveVersionOf(const QString& dialogId);
    void replaceTagsOf(const QString& dialogId, const QStringList& names);
    bool cleanupMeaninglessDialog(const QString& dialogId);
    // Gives one stored copy its row, with the task's derived values, and counts it.
    void writeAttachmentRow(const QString& dialogId, const QString& conversationId, qint64 now,
                            const AttachmentImportSource& source,
                            const StoredAttachmentFile& stored);
    void moveDialog(const QString& dialogId, int offset);

    const ConversationEditorDependencies& m_deps;
    EditorSession& m_session;
    ComposerAutosave& m_autosave;
    EditorSelection& m_selection;
    SaveFollowUps& m_followUps;
    EditorOutbox& m_outbox;
    ConversationSyncRunner& m_syncRunner;
    // Last: destroyed first, so no import writes a row into parts already gone.
    std::unique_ptr<AttachmentImportQueue> m_imports;
};

} // namespace vellora
