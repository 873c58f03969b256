#pragma once

#include "domain/models/conversation_list_order_record.h"
#include "presentation/screens/workspace_sidebar/conversation_list_grouping_entries.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <span>
#include <vector>

namespace vellora {

// A local calendar day of completed tasks: its key ("2026-03-05"), the label of its separator and
// its bounds in epoch milliseconds.
struct CompletionDay
{
    QString key;
    QString label;
    qint64 start = 0;
    qint64 end = 0;
};

// The local days found for completion times, kept between builds of the list: a day's bounds
// take several time-zone conversions to find, and a filter change asks for the same days again.
// Forgets them all when the system's time zone changes.
class CompletionDayMemo
{
public:
    // The day of `timeMs`; stays valid until the memo forgets its days or ends.
    const CompletionDay& dayOf(qint64 timeMs);
    // Forgets the days when the system's time zone is no longer the one they were found in;
    // true when it did (or had none yet), so that what was built from them goes too.
    bool followSystemTimeZone();
    // Days found through the time zone in this process, for tests that count a build's work.
    static quint64 lookupCount();

private:
    std::map<qint64, CompletionDay> m_daysByStart;
    QByteArray m_timeZoneId;
};

using CompletionDayMemoPtr = std::shared_ptr<CompletionDayMemo>;

// The entries of one build with, in step with them, the record each task entry shows (null
// beside a separator): the list's readers then reach a task's record by its position instead of
// looking its id up.
struct ConversationListEntryBuild
{
    ConversationListEntries entries;
    std::vector<const ConversationListOrderRecord*> entryRecords;

    void appendTask(const ConversationListOrderRecord& record);
    void appendSeparator(ConversationListEntry separator);
    // Task entries made in this process, for tests that count a build's work.
    static quint64 taskEntryCount();
};

// Turns the ordered task records into the task list's entries: tasks and separators. Strategies
// are immutable, keep nothing between builds and never change their input; they are made anew
// for every build of the list, nested as the grouping switches say.
class ConversationListGroupingStrategy
{
public:
    using RecordRefs = std::span<const ConversationListOrderRecord* const>;

    virtual ~ConversationListGroupingStrategy() = default;

    ConversationListEntries
    buildEntries(const std::vector<ConversationListOrderRecord>& records) const;
    // The entries with their records, which point into `records`.
    ConversationListEntryBuild build(const std::vector<ConversationListOrderRecord>& records) const;
    // The same over records kept elsewhere, in display order.
    ConversationListEntryBuild build(RecordRefs records) const;
    // Appends the entries of `records` (in display order) to `build`. Records are passed by
    // address so that nesting strategies hand groups down without copying them.
    virtual void appendEntries(RecordRefs records, ConversationListEntryBuild& build) const = 0;
};

using ConversationListGroupingStrategyPtr = std::shared_ptr<const ConversationListGroupingStrategy>;

// One task entry per record, in input order.
class FlatConversationListGroupingStrategy final : public ConversationListGroupingStrategy
{
public:
    static ConversationListGroupingStrategyPtr shared();

    void appendEntries(RecordRefs records, ConversationListEntryBuild& build) const override;
};

// The tasks in input order, with a separator before the first task and wherever the priority
// differs from the task before (nothing is sorted: 3, 3, 5, 3 gives three separators).
class PriorityConversationListGroupingStrategy final : public ConversationListGroupingStrategy
{
public:
    explicit PriorityConversationListGroupingStrategy(bool showSeparators);

    void appendEntries(RecordRefs records, ConversationListEntryBuild& build) const override;

private:
    bool m_showSeparators;
};

// The tasks of DONE newest first, under one separator per local completion day; collapsed days
// keep their separator and hide their tasks. Ignores the order it is given. The days come from a
// memo that may outlive the strategy (none: one of its own).
class DoneDayConversationListGroupingStrategy final : public ConversationListGroupingStrategy
{
public:
    DoneDayConversationListGroupingStrategy(ConversationListGroupingStrategyPtr innerStrategy,
                                            QSet<QString> collapsedDoneDayKeys,
                                            CompletionDayMemoPtr days = {});

    void appendEntries(RecordRefs records, ConversationListEntryBuild& build) const override;

private:
    ConversationListGroupingStrategyPtr m_innerStrategy;
    QSet<QString> m_collapsedDoneDayKeys;
    CompletionDayMemoPtr m_days;
};

// Groups by status: EXECUTING, OPEN, DRAFT, DONE, REJECTED as far as present, then other
// statuses in order of first appearance. With separators a group shows its head and, unless
// collapsed, its tasks; without them every group is listed in full. Tasks inside a group are
// scoped to its status.
class StatusConversationListGroupingStrategy final : public ConversationListGroupingStrategy
{
public:
    StatusConversationListGroupingStrategy(ConversationListGroupingStrategyPtr innerStrategy,
                                           ConversationListGroupingStrategyPtr doneDayStrategy,
                                           QSet<QString> collapsedStatuses, bool showSeparators);

    void appendEntries(RecordRefs records, ConversationListEntryBuild& build) const override;

private:
    ConversationListGroupingStrategyPtr m_innerStrategy;
    ConversationListGroupingStrategyPtr m_doneDayStrategy; // may be null
    QSet<QString> m_collapsedStatuses;
    bool m_showSeparators;
};

// Pinned tasks first, outside every group; then the rest grouped by status.
class PinnedConversationListGroupingStrategy final : public ConversationListGroupingStrategy
{
public:
    PinnedConversationListGroupingStrategy(ConversationListGroupingStrategyPtr pinnedStrategy,
                                           ConversationListGroupingStrategyPtr statusStrategy);

    void appendEntries(RecordRefs records, ConversationListEntryBuild& build) const override;

private:
    ConversationListGroupingStrategyPtr m_pinnedStrategy;
    ConversationListGroupingStrategyPtr m_statusStrategy;
};

// What decides the sidebar's grouping: the active quick-action mode and two display settings.
struct SidebarConversationListGrouping
{
    bool isStatusGroupingEnabled = false;
    bool isPriorityGroupingEnabled = false;
    bool showStatusSeparators = true;
    bool showPrioritySeparators = true;
    QSet<QString> collapsedStatuses{};
    QSet<QString> collapsedDoneDayKeys{};

    bool operator==(const SidebarConversationListGrouping&) const = default;
};

// The strategy of the sidebar's task list. The base lists by priority when priority grouping
// is on (separators only without status grouping), else flat. With status grouping: pinned
// tasks first over the base, then status groups over the base, DONE split by completion day
// unless priority grouping is on. The completion days come from `days` (none: a memo of its own).
ConversationListGroupingStrategyPtr
sidebarConversationListGroupingStrategy(const SidebarConversationListGrouping& grouping,
                                        CompletionDayMemoPtr days = {});

// The completion days the bulk menu may collapse: the days of the unpinned DONE tasks, in order
// of first appearance, when the list groups by status and not by priority; else none.
QStringList sidebarCollapsibleDoneDayKeys(const std::vector<ConversationListOrderRecord>& records,
                                          const SidebarConversationListGrouping& grouping,
                                          const CompletionDayMemoPtr& days = {});
QStringList sidebarCollapsibleDoneDayKeys(ConversationListGroupingStrategy::RecordRefs records,
                                          const SidebarConversationListGrouping& grouping,
                                          const CompletionDayMemoPtr& days = {});

} // namespace vellora
