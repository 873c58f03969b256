/*
 * Serves the pane's rows from watched repository queries, one cache slot per kind of row. Each
 * public read goes through queryFor, which builds a query only when its slot is empty or holds
 * another id, and wires the new query's changes to rowsChanged and its failures to a storage log
 * entry. The reads that take an optional id or a wanted flag reset their slot when given none,
 * which drops the query. dialogItem looks in the shown task's prompts first and falls back to a
 * one-off read.
 */
#include "presentation/screens/workspace_pane/workspace_pane_queries.h"

#include "core/logging/app_logger.h"
#include "infrastructure/database/sql/watched_query.h"
#include "infrastructure/database/sql/worker_watched_query.h"
#include "infrastructure/repositories/attachment_repository.h"
#include "infrastructure/repositories/conversation_repository.h"
#include "infrastructure/repositories/dialog_repository.h"

namespace vellora {

WorkspacePaneQueries::WorkspacePaneQueries(const ConversationRepository& conversations,
                                           const DialogRepository& dialogs,
                                           const AttachmentRepository& attachments, QObject* parent)
    : QObject(parent)
    , m_conversationRepository(conversations)
    , m_dialogRepository(dialogs)
    , m_attachmentRepository(attachments)
{}

WorkspacePaneQueries::~WorkspacePaneQueries() = default;

template<typename Query, typename Watch>
Query& WorkspacePaneQueries::queryFor(CachedQuery<Query>& cache, const QString& id, Watch watch)
{
    // Same id with a live query: the existing watch and its last answer are reused, and no second
    // set of connections is made.
    if (cache.query && cache.id == id)
        return *cache.query;
    // Assigning the slot destroys the previous query, so its connections to this object go with it
    // before the new ones are made.
    cache = {id, watch(id)};
    connect(cache.query.get(), &Query::resultChanged, this, &WorkspacePaneQueries::rowsChanged);
    // A failure is only logged under the storage category; rowsChanged is not emitted for it.
    connect(cache.query.get(), &Query::failed, this, [](const QString& message) {
        AppLogger::instance().error(QStringLiteral("workspace pane query failed"),
                                    LogCategory::storage, {}, message);
    });
    return *cache.query;
}

const std::optional<std::optional<Conversation>>&
WorkspacePaneQueries::conversation(const QString& id)
{
    // The reference points into the cached query, so it stays valid only until this slot is
    // replaced for another id.
    return queryFor(
               m_conversation, id,
               [this](const QString& taskId) { return m_conversationRepository.watchById(taskId); })
        .value();
}

const std::optional<std::vector<DialogListItem>>&
WorkspacePaneQueries::dialogItems(const QString& conversationId)
{
    return queryFor(m_dialogItems, conversationId,
                    [this](const QString& taskId) {
                        return m_dialogRepository.watchDialogsForConversationOnWorker(taskId);
                    })
        .value();
}

const std::vector<DialogQuickSearchScopeItem>*
WorkspacePaneQueries::quickSearchScope(const QString& conversationId, bool wanted)
{
    // Not wanted: the slot is reset and its query destroyed, so the next wanted call starts a
    // fresh watch even for the same task.
    if (!wanted) {
        m_quickSearchScope = {};
        return nullptr;
    }
    const auto& rows = queryFor(m_quickSearchScope, conversationId, [this](const QString& taskId) {
                           return m_dialogRepository.watchDialogQuickSearchScope(taskId);
                       }).value();
    // Before the first answer the query's value is empty and the caller gets null.
    return rows ? &*rows : nullptr;
}

std::optional<Dialog> WorkspacePaneQueries::openDialog(const std::optional<QString>& dialogId)
{
    if (!dialogId) {
        m_openDialog = {};
        return std::nullopt;
    }
    const auto& row = queryFor(m_openDialog, *dialogId, [this](const QString& id) {
                          return m_dialogRepository.watchWithoutTextsById(id);
                      }).value();
    // The outer optional says an answer arrived and the inner one whether the row exists; both
    // collapse into one none, so a missing prompt and an unanswered query look alike.
    return row ? *row : std::nullopt;
}

const std::vector<Attachment>*
WorkspacePaneQueries::openDialogAttachments(const std::optional<QString>& dialogId)
{
    if (!dialogId) {
        m_openDialogAttachments = {};
        return nullptr;
    }
    const auto& rows = queryFor(m_openDialogAttachments, *dialogId, [this](const QString& id) {
                           return m_attachmentRepository.watchAttachments(id);
                       }).value();
    return rows ? &*rows : nullptr;
}

const std::vector<DialogListItem>* WorkspacePaneQueries::shownDialogItems() const
{
    // Only reads the prompts query already held; unlike dialogItems() it never starts one.
    if (!m_dialogItems.query || !m_dialogItems.query->value())
        return nullptr;
    return &*m_dialogItems.query->value();
}

std::optional<DialogListItem> WorkspacePaneQueries::dialogItem(const QString& dialogId) const
{
    if (const std::vector<DialogListItem>* items = shownDialogItems()) {
        for (const DialogListItem& item : *items) {
            if (item.dialog.id == dialogId)
                return item;
        }
    }
    // Not among the shown prompts: a query for this one prompt is built, read at once and
    // destroyed on return, so the result is whatever it holds right after being built.
    const auto single = m_dialogRepository.watchDialogListItemById(dialogId);
    return single->value() ? single->value()->item : std::nullopt;
}

} // namespace vellora

#include "moc_workspace_pane_queries.cpp"
