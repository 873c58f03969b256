#pragma once

#include "domain/models/dialog_list_item.h"
#include "domain/models/dialog_quick_search_scope_item.h"
#include "domain/models/rows/attachment.h"
#include "domain/models/rows/conversation.h"
#include "domain/models/rows/dialog.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace vellora {

class AttachmentRepository;
class ConversationRepository;
class DialogRepository;

namespace sql {
template<typename T>
class WatchedQuery;
template<typename T>
class WorkerWatchedQuery;
} // namespace sql

// The watched queries behind what the pane shows: the selected task, its prompts, what
// find-in-view searches in them, and the prompt open in the composer with its attachments.
// Each query is kept while it is asked for the same id and replaced when the id changes. The
// prompts, which hold every prompt's whole text, are read on the database's worker: they arrive
// after the task (rowsChanged() announces them), and a save of a large prompt reads nothing
// back on this thread for them.
class WorkspacePaneQueries final : public QObject
{
    Q_OBJECT

public:
    WorkspacePaneQueries(const ConversationRepository& conversations,
                         const DialogRepository& dialogs, const AttachmentRepository& attachments,
                         QObject* parent = nullptr);
    ~WorkspacePaneQueries() override;

    // None until the first answer; an empty answer: no such task.
    const std::optional<std::optional<Conversation>>& conversation(const QString& id);
    // None until the worker's first answer.
    const std::optional<std::vector<DialogListItem>>& dialogItems(const QString& conversationId);
    // What find-in-view searches in the task's prompts; none while it is not wanted (its query
    // then goes) or not answered yet.
    const std::vector<DialogQuickSearchScopeItem>* quickSearchScope(const QString& conversationId,
                                                                    bool wanted);
    // The row of the prompt open in the composer without its texts (the composer holds them);
    // none without one (its query then goes).
    std::optional<Dialog> openDialog(const std::optional<QString>& dialogId);
    // The attachments of the prompt open in the composer; none without one (its query then
    // goes) or before the first answer.
    const std::vector<Attachment>* openDialogAttachments(const std::optional<QString>& dialogId);

    // The prompts of the shown task as last answered; none before.
    const std::vector<DialogListItem>* shownDialogItems() const;
    // A prompt's list item: from the shown task's prompts, else read once.
    std::optional<DialogListItem> dialogItem(const QString& dialogId) const;

signals:
    // A row one of the queries holds changed.
    void rowsChanged();

private:
    template<typename Query>
    struct CachedQuery
    {
        QString id;
        std::unique_ptr<Query> query;
    };

    template<typename Query, typename Watch>
    Query& queryFor(CachedQuery<Query>& cache, const QString& id, Watch watch);

    const ConversationRepository& m_conversationRepository;
    const DialogRepository& m_dialogRepository;
    const AttachmentRepository& m_attachmentRepository;

    CachedQuery<sql::WatchedQuery<std::optional<Conversation>>> m_conversation;
    CachedQuery<sql::WorkerWatchedQuery<std::vector<DialogListItem>>> m_dialogItems;
    CachedQuery<sql::WatchedQuery<std::vector<DialogQuickSearchScopeItem>>> m_quickSearchScope;
    CachedQuery<sql::WatchedQuery<std::optional<Dialog>>> m_openDialog;
    CachedQuery<sql::WatchedQuery<std::vector<Attachment>>> m_openDialogAttachments;
};

} // namespace vellora
