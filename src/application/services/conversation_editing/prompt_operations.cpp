/*
 * Carries out the editing service's commands on prompts: saving versions, changing statuses one at
 * a time or for a whole conversation, replacing and removing tags, importing and removing
 * attachments, inserting snippets, reordering and moving the caret. Most commands first flush the
 * autosave so the stored row holds what the composer shows, then write through the sync runner for
 * the prompt's conversation, record what the outbox needs, and refresh the index. When the prompt
 * is the open one they also update the shared session before telling the views. Attachment files
 * are copied by a queue and each gets its row as it lands, while the session's import count keeps
 * a prompt that so far has only attachments in flight from being cleaned up as empty.
 */
#include "application/services/conversation_editing/prompt_operations.h"

#include "application/services/conversation_editing/editor_dependencies.h"

#include "application/services/composer_text_controller.h"
#include "application/services/conversation_editing/attachment_import_queue.h"
#include "application/services/conversation_editing/composer_autosave.h"
#include "application/services/conversation_editing/conversation_sync_runner.h"
#include "application/services/conversation_editing/editor_outbox.h"
#include "application/services/conversation_editing/editor_selection.h"
#include "application/services/conversation_editing/editor_session.h"
#include "application/services/conversation_editing/save_follow_ups.h"
#include "core/dialog_status.h"
#include "core/utils/clock.h"
#include "core/utils/id_generator.h"
#include "core/utils/text_normalizer.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/media/attachment_storage_service.h"
#include "infrastructure/repositories/attachment_repository.h"
#include "infrastructure/repositories/conversation_repository.h"
#include "infrastructure/repositories/dialog_repository.h"
#include "infrastructure/repositories/dialog_version_repository.h"
#include "infrastructure/repositories/snippet_repository.h"
#include "infrastructure/repositories/tag_repository.h"
#include "infrastructure/storage/local_delete_purge_service.h"

#include <QMimeDatabase>

#include <nlohmann/json.hpp>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

using Json = nlohmann::ordered_json;

// The reason written on every version saveVersionOf makes.
const QString manualSaveVersionReason = u"MANUAL_SAVE_VERSION"_s;

// Applies a prompt's move to `status` at `at`: the first completion and the first reopen are
// kept for good. Returns the changed fields for the outbox.
Json applyDialogStatusTransition(const DialogRepository& dialogs, const Dialog& dialog,
                                 const QString& status, qint64 at)
{
    // The same values go into two places: `changes` updates the local row, `fields` is returned
    // for the outbox.
    Json fields = Json::object();
    fields["status"] = status.toStdString();
    fields["updatedAt"] = at;
    DialogsCompanion changes;
    changes.status = status;
    changes.updatedAt = at;
    if (status == DialogStatus::done) {
        // value_or keeps an earlier completion: with completedAt 1000 and `at` 5000 it stays 1000
        // and is neither written nor sent; only an empty completedAt takes 5000.
        const qint64 completedAt = dialog.completedAt.value_or(at);
        if (dialog.completedAt != completedAt) {
            changes.completedAt = std::optional<qint64>(completedAt);
            fields["completedAt"] = completedAt;
        }
    } else {
        // Every status other than done counts as a reopen here, with the same keep-the-first rule.
        const qint64 reopenedAt = dialog.reopenedAt.value_or(at);
        if (dialog.reopenedAt != reopenedAt) {
            changes.reopenedAt = std::optional<qint64>(reopenedAt);
            fields["reopenedAt"] = reopenedAt;
        }
    }
    dialogs.updateById(dialog.id, changes);
    return fields;
}

QString mimeTypeOf(const AttachmentImportSource& source)
{
    // A given non-empty type wins; an empty string falls through to detection.
    if (source.mimeType && !source.mimeType->isEmpty())
        return *source.mimeType;
    // Static, so the database is built once and reused by every call.
    static const QMimeDatabase mimeDatabase;
    // The source path is preferred over the bare file name for detection.
    const QString name = source.sourcePath.value_or(source.fileName);
    // With bytes the content is read along with the name; without them only the extension is
    // matched, so no file is opened.
    if (source.bytes)
        return mimeDatabase.mimeTypeForFileNameAndData(name, *source.bytes).name();
    return mimeDatabase.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name();
}

std::optional<QString> statusOf(const std::optional<Conversation>& task)
{
    // No conversation means no previous status to compare against.
    return task ? std::optional<QString>(task->status) : std::nullopt;
}

} // namespace

PromptOperations::PromptOperations(const ConversationEditorDependencies& deps,
                                   EditorSession& session, ComposerAutosave& autosave,
                                   EditorSelection& selection, SaveFollowUps& followUps,
                                   EditorOutbox& outbox, ConversationSyncRunner& syncRunner)
    : m_deps(deps)
    , m_session(session)
    , m_autosave(autosave)
    , m_selection(selection)
    , m_followUps(followUps)
    , m_outbox(outbox)
    , m_syncRunner(syncRunner)
    , m_imports(std::make_unique<AttachmentImportQueue>(deps.attachmentStorage, deps.logger))
{}

PromptOperations::~PromptOperations() = default;

// --- versions ---------------------------------------------------------------------------------

void PromptOperations::saveVersion()
{
    EditorSession& session = m_session;
    // With no open prompt there is nothing to version.
    if (!session.context)
        return;
    const QString dialogId = session.context->dialogId;
    // Cleared because this command records the outbox mutation itself below.
    m_followUps.clearPendingCheckpoint(dialogId);
    // The flush writes the composer's text to the row without its own sync checkpoint or activity
    // mutation, so the record below is the only one made.
    m_autosave.flush({.suppressDialogSyncCheckpoint = true, .syncActivityMutation = false});
    // Before the version writes the text: it may stand over a change from elsewhere.
    const std::optional<qint64> base = m_autosave.baseRowVersionForRecording(dialogId);
    // Nullopt when no version was made; it is passed on as knownForSync as it stands.
    const std::optional<bool> knownBeforeVersion = saveVersionOf(dialogId);
    // The flush wrote the text typed since the last checkpoint without one: whether or not a
    // version was saved, that text goes to the outbox now.
    if (!m_followUps.checkpointsEnabled())
        return;
    // Read again so the record carries the text and version number the save just wrote.
    if (const auto saved = m_deps.dialogs.getById(dialogId))
        m_outbox.recordDialogMutation(
            *saved,
            {.includeDraftText = true, .knownForSync = knownBeforeVersion, .baseRowVersion = base});
}

std::optional<bool> PromptOperations::saveVersionOf(const QString& dialogId)
{
    EditorSession& session = m_session;
    // Only the open prompt can be versioned, since the text comes from the composer.
    if (!session.isActive(dialogId))
        return std::nullopt;
    const QString text = session.composer().text();
    const int attachments = m_deps.attachments.countForDialog(dialogId);
    // Text without meaningful content and no attachments makes neither a row nor a version.
    if (!TextNormalizer::hasMeaningfulText(text) && attachments == 0)
        return std::nullopt;
    // force keeps a prompt with attachments or tags even when its text is empty; the activity bump
    // is applied without a separate activity mutation for sync.
    m_autosave.ensureDialogExists({.force = attachments > 0 || !session.tagNames.isEmpty(),
                                   .bumpActivity = true,
                                   .syncActivityMutation = false});
    const std::optional<Dialog> row = m_deps.dialogs.getById(dialogId);
    if (!row)
        return std::nullopt;
    const std::optional<DialogVersion> latest = m_deps.dialogVersions.latestVersion(dialogId);
    const QString comparable = TextNormalizer::normalizeComparableText(text);
    // Compared in normalized form, so text equal to the latest version after normalizing makes no
    // duplicate.
    if (latest && comparable == TextNormalizer::normalizeComparableText(latest->content))
        return std::nullopt;
    // Asked before the version makes the prompt look known: a prompt first stored by this save
    // still needs its create.
    const bool knownBefore = m_outbox.isDialogKnownForSync(*row);
    const qint64 now = m_deps.clock.nowMs();
    // Numbers grow by one from the latest: latest 3 gives 4, no version yet gives 1.
    const qint64 number = (latest ? latest->versionNumber : 0) + 1;
    // The version insert, the row update and the index refresh run in one call for the
    // conversation, with the save time as its activity time.
    m_syncRunner.run(
        [&] {
            DialogVersionsCompanion version = DialogVersionsCompanion::insert(
                m_deps.ids.newId(), dialogId, number, text, manualSaveVersionReason, now);
            version.basedOnVersionNumber =
                latest ? std::optional<qint64>(latest->versionNumber) : std::nullopt;
            // The normalized text doubles as the content hash, the same form used for the
            // duplicate check above.
            version.contentHash = std::optional<QString>(comparable);
            m_deps.dialogVersions.insert(version);
            DialogsCompanion changes;
            changes.draftText = text;
            changes.updatedAt = now;
            changes.currentVersionNumber = number;
            changes.completedAt = row->completedAt;
            changes.reopenedAt = row->reopenedAt;
            m_deps.dialogs.updateById(dialogId, changes);
            m_followUps.refreshIndexNow(dialogId);
        },
        row->conversationId, {.activityTimestamp = now, .syncActivityMutation = false});
    // Marking the stored text lets the follower treat the row change this causes as the composer's
    // own save.
    session.markTextStored(dialogId, text);
    // Session fields change only while this prompt is still the open one.
    if (session.isActive(dialogId)) {
        session.baselineText = text;
        if (session.persistedDialog && session.persistedDialog->dialogId == dialogId)
            session.persistedDialog->currentVersionNumber = number;
        // The saved revision catches up only when the composer still shows exactly the saved text;
        // typing since the read keeps the context unsaved.
        if (session.composer().text() == text)
            session.savedRevision = session.composerRevision;
        session.context = session.context->copyWith(
            {.hasUnsavedChanges = session.savedRevision != session.composerRevision,
             .isPersisted = true,
             .originalVersionNumber = std::optional<std::optional<qint64>>(number)});
        session.notifyChanged();
    }
    // Whether the outbox knew the prompt before this save, so a prompt first stored here still
    // gets its create.
    return knownBefore;
}

// --- statuses ---------------------------------------------------------------------------------

void PromptOperations::setDialogStatus(const QString& dialogId, const QString& status)
{
    // Unknown status strings are ignored.
    if (!DialogStatus::isKnown(status))
        return;
    std::optional<Dialog> dialog = m_deps.dialogs.getById(dialogId);
    // A missing prompt or an unchanged status makes no write and no notify.
    if (!dialog || dialog->status == status)
        return;
    // Loading the prompt again below resets the change tracking: unsaved edits are written
    // first, so they are neither lost nor shown as saved.
    if (m_session.isActive(dialogId) && m_autosave.hasPendingSave()) {
        m_autosave.flush();
        // Read again because the flush may have changed or removed the row.
        dialog = m_deps.dialogs.getById(dialogId);
        if (!dialog)
            return;
    }
    // The conversation's status before the change, so the runner can move the conversation to the
    // top on a transition from it.
    const std::optional<QString> previous =
        statusOf(m_deps.conversations.getById(dialog->conversationId));
    const qint64 now = m_deps.clock.nowMs();
    m_syncRunner.run(
        [&] {
            // The returned fields go unused here; the outbox gets the re-read row with its status
            // included.
            applyDialogStatusTransition(m_deps.dialogs, *dialog, status, now);
            if (const auto changedRow = m_deps.dialogs.getById(dialogId))
                m_outbox.recordDialogMutation(*changedRow, {.includeStatus = true});
        },
        dialog->conversationId,
        {.moveConversationToTopOnStatusTransitionFrom = previous, .syncStatusFromDialogs = true});
    m_followUps.refreshIndexNow(dialogId);
    if (m_session.isActive(dialogId)) {
        // Reloading puts the new status into the open prompt's context; change tracking resets
        // there, which is why pending edits were flushed first.
        if (const auto reloaded = m_deps.dialogs.getById(dialogId))
            m_selection.loadDialog(*reloaded);
    }
    // Views are told even when the prompt is not the open one.
    m_session.notifyChanged();
}

void PromptOperations::setAllDialogsStatus(const QString& conversationId, const QString& status)
{
    if (!DialogStatus::isKnown(status))
        return;
    // A conversation without prompts changes nothing and notifies no one.
    if (m_deps.dialogs.listDialogsForConversation(conversationId).empty())
        return;
    EditorSession& session = m_session;
    const std::optional<QString> activeId =
        session.context ? std::optional<QString>(session.context->dialogId) : std::nullopt;
    if (session.context && session.context->conversationId == conversationId &&
        m_autosave.hasPendingSave())
        m_autosave.flush();
    // Listed again after the flush, which may have written or removed the open prompt's row.
    const std::vector<Dialog> dialogs = m_deps.dialogs.listDialogsForConversation(conversationId);
    const std::optional<QString> before = statusOf(m_deps.conversations.getById(conversationId));
    std::vector<Dialog> targets;
    std::copy_if(dialogs.begin(), dialogs.end(), std::back_inserter(targets),
                 [&](const Dialog& dialog) { return dialog.status != status; });
    const qint64 now = m_deps.clock.nowMs();
    m_syncRunner.run(
        [&] {
            for (const Dialog& dialog : targets) {
                const Json fields =
                    applyDialogStatusTransition(m_deps.dialogs, dialog, status, now);
                if (!fields.empty())
                    m_outbox.recordDialogUpdate(dialog.id, fields);
            }
        },
        conversationId,
        {.moveConversationToTopOnStatusTransitionFrom = before, .syncStatusFromDialogs = true});
    bool activeIsTarget = false;
    for (const Dialog& dialog : targets) {
        m_followUps.refreshIndexNow(dialog.id);
        // A nullopt activeId compares unequal with every id, so with nothing open this stays
        // false.
        activeIsTarget = activeIsTarget || dialog.id == activeId;
    }
    // The reload happens only while that prompt is still open; it already notifies, so the check
    // below is skipped.
    if (activeIsTarget && session.isActive(*activeId)) {
        if (const auto reloaded = m_deps.dialogs.getById(*activeId))
            m_selection.loadDialog(*reloaded);
        session.notifyChanged();
        return;
    }
    // Otherwise views hear of it when prompts changed or the conversation's own status moved.
    if (!targets.empty() || before != statusOf(m_deps.conversations.getById(conversationId)))
        session.notifyChanged();
}

// --- tags -------------------------------------------------------------------------------------

void PromptOperations::replaceTagsOf(const QString& dialogId, const QStringList& names)
{
    // The tag ids held before are read inside the same transaction, so tags the replace leaves
    // unused are pruned together with it.
    m_deps.database.transaction([&] {
        const QSet<QString> before = m_deps.tags.tagIdsForDialogIds({dialogId});
        m_deps.tags.replaceDialogTags(dialogId, names);
        // Only tags the prompt held before are candidates for pruning.
        m_deps.tags.pruneOrphanedTags(QStringList(before.begin(), before.end()));
        m_followUps.refreshIndexNow(dialogId);
    });
}

void PromptOperations::replaceCurrentTags(const QStringList& names)
{
    EditorSession& session = m_session;
    if (!session.context)
        return;
    QStringList normalized;
    for (const QString& name : names) {
        // Names are normalized and empty ones dropped: a blank name and "Work" leave just the
        // normalized "Work".
        const QString comparable = TextNormalizer::normalizeComparableText(name);
        if (!comparable.isEmpty())
            normalized.append(comparable);
    }
    // An unstored draft with no tags needs no row; a stored prompt is written even with an empty
    // list, so its old tags are cleared.
    if (!normalized.isEmpty() || session.context->isPersisted) {
        // Forced so an empty draft gets a row for the tags to belong to.
        m_autosave.ensureDialogExists({.force = true, .bumpActivity = true});
        const QString dialogId = session.context->dialogId;
        replaceTagsOf(dialogId, normalized);
        session.tagNames.clear();
        // Session names are read back from the store rather than copied from the input.
        for (const Tag& tag : m_deps.tags.dialogTagsForDialog(dialogId))
            session.tagNames.append(tag.name);
        session.context = session.context->copyWith({.isPersisted = true});
    } else {
        // An unstored draft with no tags only clears the session's list.
        session.tagNames.clear();
    }
    session.notifyChanged();
}

void PromptOperations::removeTagFromDialog(const QString& dialogId, const QString& tagName)
{
    const QString name = TextNormalizer::normalizeComparableText(tagName);
    // Empty after normalizing means no tag can match.
    if (name.isEmpty())
        return;
    const std::vector<Tag> tags = m_deps.tags.dialogTagsForDialog(dialogId);
    if (tags.empty())
        return;
    QStringList remaining;
    for (const Tag& tag : tags) {
        // Matching is on the normalized form and removes every tag equal to it; the kept tags keep
        // their stored names.
        if (TextNormalizer::normalizeComparableText(tag.name) != name)
            remaining.append(tag.name);
    }
    // Nothing matched: no write and no notify.
    if (remaining.size() == static_cast<qsizetype>(tags.size()))
        return;
    replaceTagsOf(dialogId, remaining);
    // `remaining` holds stored names, so the session shows what the store holds.
    if (m_session.isActive(dialogId))
        m_session.tagNames = remaining;
    m_session.notifyChanged();
}

// --- attachments ------------------------------------------------------------------------------

void PromptOperations::ensureActiveDialogExistsForAttachmentImport()
{
    // Forced so an empty draft gets a row before files are attached to it.
    m_autosave.ensureDialogExists({.force = true, .bumpActivity = true});
}

QFuture<void> PromptOperations::attachSources(const QList<AttachmentImportSource>& sources)
{
    EditorSession& session = m_session;
    // A ready future lets callers always wait on the result.
    if (!session.context || sources.isEmpty())
        return QtFuture::makeReadyFuture();
    // The row is made before the ids are read, so the files attach to the stored prompt.
    m_autosave.ensureDialogExists({.force = true, .bumpActivity = true});
    const QString dialogId = session.context->dialogId;
    const QString conversationId = session.context->conversationId;
    const qint64 now = m_deps.clock.nowMs();
    // Until the files are in, the prompt is not the empty draft it may look like; the import
    // ends when the queue lets go of its commit, however it ends.
    session.beginAttachmentImport(dialogId);
    // A shared_ptr with no object, kept only for its deleter: copies travel inside the per-file
    // callback, and endAttachmentImport runs when the last copy is released. It captures the
    // session by reference, so the session must outlive the queue's hold on the callback.
    const std::shared_ptr<const void> importing(
        nullptr, [&session, dialogId](const void*) { session.endAttachmentImport(dialogId); });
    // Each file gets its row as soon as it is stored, so the card fills while the rest are
    // still copied, and a file that fails leaves those before it attached.
    QFuture<void> imported = m_imports->import(
        sources, [this, importing, dialogId, conversationId,
                  now](const AttachmentImportSource& source, const StoredAttachmentFile& stored) {
            // Called once per file as it is stored; every file in the batch shares the `now` taken
            // at the start.
            writeAttachmentRow(dialogId, conversationId, now, source, stored);
        });
    return imported;
}

void PromptOperations::writeAttachmentRow(const QString& dialogId, const QString& conversationId,
                                          qint64 now, const AttachmentImportSource& source,
                                          const StoredAttachmentFile& stored)
{
    // Each row is written through the runner with the batch's start time as both row timestamps
    // and the conversation's activity time.
    m_syncRunner.run(
        [&] {
            AttachmentsCompanion row =
                AttachmentsCompanion::insert(m_deps.ids.newId(), dialogId, stored.originalFilename,
                                             stored.fileSizeBytes, stored.storagePath, now, now);
            // The type is worked out from the source as mimeTypeOf describes: given type, else
            // detection by name and content.
            row.mimeType = std::optional<QString>(mimeTypeOf(source));
            row.sourceType = source.sourceType;
            row.checksum = std::optional<QString>(stored.checksum);
            m_deps.attachments.saveAttachment(row);
        },
        conversationId, {.activityTimestamp = now});
    EditorSession& session = m_session;
    if (session.isActive(dialogId)) {
        // The count is raised locally instead of re-counted from the store.
        ++session.attachmentCount;
        session.context = session.context->copyWith({.isPersisted = true});
    }
    // Views are told even when the prompt is no longer open.
    session.notifyChanged();
}

QFuture<void> PromptOperations::attachPaths(const QStringList& paths)
{
    QList<AttachmentImportSource> sources;
    for (const QString& path : paths) {
        // Empty paths are skipped.
        if (path.isEmpty())
            continue;
        // Both separators count; with neither, both searches give -1 and the whole path is the
        // name. For "C:\a\b.png" the cut is 4 and the name is "b.png".
        const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
        AttachmentImportSource source;
        source.fileName = path.mid(cut + 1);
        source.sourcePath = path;
        // Every path taken here is marked as a drag and drop.
        source.sourceType = u"drag_drop"_s;
        sources.append(source);
    }
    return attachSources(sources);
}

void PromptOperations::removeAttachment(const QString& attachmentId)
{
    const std::optional<Attachment> attachment = m_deps.attachments.getById(attachmentId);
    if (!attachment)
        return;
    EditorSession& session = m_session;
    // The meaningless-prompt check below reads the stored draft: it must hold what the composer
    // shows, or a prompt with unsaved text would be taken for an empty one.
    if (session.isActive(attachment->dialogId))
        m_autosave.flush();
    // Purged before the check, so the attachment count it reads no longer includes this file.
    m_deps.deletePurge.purgeLocalAttachment(attachmentId);
    const std::optional<Dialog> dialog = m_deps.dialogs.getById(attachment->dialogId);
    // Removing the last attachment can delete the whole prompt when nothing else keeps it.
    const bool removed = dialog && cleanupMeaninglessDialog(dialog->id);
    if (session.isActive(attachment->dialogId))
        session.attachmentCount = removed ? 0 : std::max(0, session.attachmentCount - 1);
    if (!removed && dialog)
        m_syncRunner.run([] {}, dialog->conversationId,
                         {.activityTimestamp = m_deps.clock.nowMs()});
    session.notifyChanged();
}

bool PromptOperations::cleanupMeaninglessDialog(const QString& dialogId)
{
    const std::optional<Dialog> dialog = m_deps.dialogs.getById(dialogId);
    // Kept when it has a version, an import running, an attachment, a tag or meaningful draft
    // text; only a prompt with none of these is removed.
    if (!dialog || dialog->currentVersionNumber != 0 ||
        m_session.isImportingAttachments(dialogId) ||
        m_deps.attachments.countForDialog(dialogId) != 0 ||
        !m_deps.tags.dialogTagsForDialog(dialogId).empty() ||
        TextNormalizer::hasMeaningfulText(dialog->draftText))
        return false;
    // As for a prompt emptied in the composer: what the server may know is deleted through it.
    const bool purged = m_autosave.removeDialogRow(dialogId, dialog->conversationId, std::nullopt);
    EditorSession& session = m_session;
    if (session.isActive(dialogId)) {
        session.attachmentCount = 0;
        // For the open prompt the autosave settles the composer, told whether the row was purged
        // and at which revision.
        m_autosave.settleRemovedActiveDialog(purged, session.composerRevision);
    }
    // True once removal was attempted, whatever `purged` was.
    return true;
}

// --- composer ---------------------------------------------------------------------------------

void PromptOperations::insertSnippet(const QString& snippetId)
{
    const std::optional<Snippet> snippet = m_deps.snippets.getById(snippetId);
    if (!snippet)
        return;
    const QString current = m_session.composer().text();
    // A blank line separates the snippet from meaningful text; blank current text is kept as is in
    // front. "Hi" plus "X" gives "Hi\n\nX".
    const QString text = current +
                         (TextNormalizer::hasMeaningfulText(current) ? u"\n\n"_s : QString()) +
                         snippet->content;
    // Written as its own undo step with the caret at the end, so one undo takes the whole snippet
    // out.
    m_autosave.writeAsOwnUndoStep({text, TextSelection::collapsed(text.size()), TextRange::none()});
    // Usage is counted only after the snippet was inserted.
    m_deps.snippets.incrementUsage(snippetId);
}

void PromptOperations::moveDialogUp(const QString& dialogId)
{
    moveDialog(dialogId, -1);
}

void PromptOperations::moveDialogDown(const QString& dialogId)
{
    moveDialog(dialogId, 1);
}

void PromptOperations::moveDialog(const QString& dialogId, int offset)
{
    const std::optional<Dialog> dialog = m_deps.dialogs.getById(dialogId);
    if (!dialog)
        return;
    std::vector<Dialog> dialogs = m_deps.dialogs.listDialogsForConversation(dialog->conversationId);
    const auto it = std::find_if(dialogs.begin(), dialogs.end(),
                                 [&](const Dialog& each) { return each.id == dialogId; });
    if (it == dialogs.end())
        return;
    const qsizetype position = it - dialogs.begin();
    const qsizetype target = position + offset;
    // A move past either end is ignored.
    if (target < 0 || target >= static_cast<qsizetype>(dialogs.size()))
        return;
    Dialog moved = std::move(dialogs[position]);
    dialogs.erase(dialogs.begin() + position);
    // Removing then reinserting swaps the prompt with its neighbour: in [A,B,C], moving C up goes
    // from 2 to 1 and gives [A,C,B].
    dialogs.insert(dialogs.begin() + target, std::move(moved));
    // One transaction, so every order change applies together.
    m_deps.database.transaction([&] {
        for (qsizetype i = 0; i < static_cast<qsizetype>(dialogs.size()); ++i) {
            // sortOrder is the 1-based position; only rows whose value differs are written, which
            // also closes gaps left by earlier orders.
            if (dialogs[i].sortOrder == i + 1)
                continue;
            DialogsCompanion changes;
            changes.sortOrder = i + 1;
            m_deps.dialogs.updateById(dialogs[i].id, changes);
        }
    });
}

void PromptOperations::selectComposerTextRange(qsizetype start, qsizetype end)
{
    ComposerTextController& composer = m_session.composer();
    const qsizetype length = composer.text().size();
    TextEditingValue value = composer.value();
    // Both ends are clamped to 0..length: with 10 characters, start -3 becomes 0 and end 20
    // becomes 10; a start after the end is kept as given.
    value.selection =
        TextSelection{std::clamp<qsizetype>(start, 0, length),
                      std::clamp<qsizetype>(end, 0, length), TextAffinity::downstream, false};
    composer.setValue(value);
}

void PromptOperations::moveComposerCaretTo(qsizetype offset)
{
    m_session.composer().moveCaretTo(offset);
}

} // namespace vellora
