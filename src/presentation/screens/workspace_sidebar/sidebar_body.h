#pragma once

#include "core/conversation_status_filter.h"
#include "domain/models/conversation_list_order_record.h"
#include "presentation/conversations/conversation_list_ordering.h"
#include "presentation/screens/workspace_sidebar/conversation_list_extent_resolver.h"
#include "presentation/screens/workspace_sidebar/conversation_list_grouping.h"
#include "presentation/screens/workspace_sidebar/sidebar_project_picker_model.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace vellora {

class SidebarKeptBuilds;

// What the sidebar's body shows: nothing yet (the task list has not answered), the task list,
// or full-text search results.
enum class SidebarBodyMode
{
    waiting,
    list,
    search,
};

// The message of a list without entries.
struct SidebarEmptyState
{
    enum class Icon
    {
        forum,     // the library or project has no tasks at all
        filterOff, // the status filter hides every task
    };

    Icon icon = Icon::forum;
    QString title;
    QString line;

    bool operator==(const SidebarEmptyState&) const = default;
};

// The task list as the sidebar keeps it (see sidebarListRecords), with what every build would
// otherwise derive from the whole list again: the tasks per project, the list's order, from
// which a filter change takes the listed tasks' order without sorting, and the completion days.
class SidebarKeptList
{
public:
    explicit SidebarKeptList(std::vector<ConversationListOrderRecord> records);

    const std::vector<ConversationListOrderRecord>& records() const { return m_order.records(); }
    const KeptConversationListOrder& order() const { return m_order; }
    // Per project id, over every task before any filter.
    const ProjectConversationCountsById& countsByProjectId() const { return m_counts; }
    // The local days of the tasks' completions, as builds have found them.
    const CompletionDayMemoPtr& completionDays() const { return m_completionDays; }
    // Every status the tasks have, each once.
    const QStringList& statuses() const { return m_statuses; }
    // The latest list builds from this list, by what else they were built from.
    SidebarKeptBuilds& builds() const { return *m_builds; }

private:
    KeptConversationListOrder m_order;
    ProjectConversationCountsById m_counts;
    QStringList m_statuses;
    CompletionDayMemoPtr m_completionDays = std::make_shared<CompletionDayMemo>();
    std::shared_ptr<SidebarKeptBuilds> m_builds;
};

struct SidebarBodyInputs
{
    // The task list as last answered (not owned); none until its first answer.
    const SidebarKeptList* records = nullptr;
    std::optional<QString> projectFilterId{};
    // The full-text query as typed; only white space counts as none.
    QString searchQuery{};
    ConversationStatusFilter statusFilter = ConversationStatusFilter::all();
    // The active quick-action mode's grouping with the display settings.
    SidebarConversationListGrouping grouping{};
};

struct SidebarBody
{
    SidebarBodyMode mode = SidebarBodyMode::waiting;
    // Per project id, over every task before any filter.
    ProjectConversationCountsById countsByProjectId;
    // Every task of the list the body was built from, which the records below point into:
    // shared with the list's readers, so that a build copies no task.
    std::shared_ptr<const std::vector<ConversationListOrderRecord>> listRecords =
        std::make_shared<const std::vector<ConversationListOrderRecord>>();
    // List mode: the listed tasks in display order.
    std::shared_ptr<const std::vector<const ConversationListOrderRecord*>> orderedRecords =
        std::make_shared<const std::vector<const ConversationListOrderRecord*>>();
    ConversationListEntries entries;
    // In step with `entries`: the record each task entry shows (null beside a separator).
    std::vector<const ConversationListOrderRecord*> entryRecords;
    // The completion days the bulk menu may collapse.
    QStringList collapsibleDoneDayKeys;
    // List mode without entries.
    std::optional<SidebarEmptyState> emptyState;

    // Finds a listed task by id. A build asks for one or two (the selected task, a reveal's
    // target), so a search of the list costs less than a map of every id made at each build.
    const ConversationListOrderRecord* recordOf(const QString& conversationId) const;
    std::optional<int> listIndexOf(const QString& conversationId) const;
    // The entries' records, as the list's extent resolver takes them.
    ConversationListEntryRecords entryRecordsShared() const;
    // Listed tasks looked up by id in this process, for tests that count a build's work.
    static quint64 recordsFoundById();
};

// What a list build takes beside the kept list (the completion days' time zone aside).
struct SidebarListBuildKey
{
    std::optional<QString> projectFilterId;
    ConversationStatusFilter statusFilter;
    SidebarConversationListGrouping grouping;

    bool operator==(const SidebarListBuildKey&) const = default;
};

// The bodies of the latest list builds from one kept list, each with what it was built from: a
// change back (a filter or grouping undone) takes the body it had instead of filtering and
// grouping every task again. Few are kept, as a change mostly goes back to where it came from.
class SidebarKeptBuilds
{
public:
    static constexpr size_t capacity = 2;

    // The body built for `key`, which becomes the most recent; null when none is kept.
    const SidebarBody* find(const SidebarListBuildKey& key);
    // Keeps `body` for `key`, in place of the least recent one when full.
    void keep(SidebarListBuildKey key, SidebarBody body);
    void forget() { m_builds.clear(); }

private:
    // The most recent last.
    std::vector<std::pair<SidebarListBuildKey, SidebarBody>> m_builds;
};

// The body of one build of the sidebar: counts, filters, order, grouping and empty state. A
// list that has not answered yet gives an empty body rather than "No tasks yet": a large
// library is read on a worker, and must not look empty meanwhile.
SidebarBody computeSidebarBody(const SidebarBodyInputs& inputs);

// The list as the sidebar keeps it: notes, preview wording and prompt counts dropped (each
// tile reads them from its own stream), so edits of those alone leave the list equal and
// rebuild nothing. A non-empty preview becomes the marker "preview".
std::vector<ConversationListOrderRecord>
sidebarListRecords(const std::vector<ConversationListOrderRecord>& records);

} // namespace vellora
