/*
 * Turns task records, already in display order, into the sidebar list's entries of tasks and
 * separators. Strategies nest: each one's appendEntries splits or reorders its span of record
 * pointers and hands the pieces down, and every level appends to one shared
 * ConversationListEntryBuild whose entries and entryRecords grow in step. CompletionDayMemo caches
 * local calendar days by their start so that repeated builds skip time-zone work until
 * followSystemTimeZone clears it. sidebarConversationListGroupingStrategy assembles the nesting
 * from the grouping switches, and sidebarCollapsibleDoneDayKeys lists the same done days the
 * done-day strategy would show.
 */
#include "presentation/screens/workspace_sidebar/conversation_list_grouping.h"

#include "core/dialog_status.h"
#include "core/utils/text_normalizer.h"
#include "core/utils/time_utils.h"
#include "presentation/screens/workspace_sidebar/conversation_separator_labels.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <utility>

namespace vellora {

namespace {

using RecordRefs = ConversationListGroupingStrategy::RecordRefs;
using RecordRefList = std::vector<const ConversationListOrderRecord*>;
// Process-wide counters that are never reset, so a test reads them before and after a build and
// compares the difference.
quint64 s_completionDayLookups = 0;
quint64 s_taskEntries = 0;

// The known statuses come first, in this order; others follow as they first appear.
int knownStatusRank(const QString& status)
{
    // Built once; an unknown status gets the list's size as its rank, so every unknown status ties
    // with the others at rank 5.
    static const QStringList order{DialogStatus::executing, DialogStatus::open, DialogStatus::draft,
                                   DialogStatus::done, DialogStatus::rejected};
    // For example, DialogStatus::open gives 1, and a status not in the list gives 5.
    const qsizetype rank = order.indexOf(status);
    return rank < 0 ? int(order.size()) : int(rank);
}

// One status bucket, holding its records in input order.
struct StatusGroup
{
    QString status;
    RecordRefList records;
};

// Buckets in order of first appearance; statuses are few, so a linear lookup beats hashing.
std::vector<StatusGroup> groupsByStatus(RecordRefs records)
{
    std::vector<StatusGroup> groups;
    for (const ConversationListOrderRecord* record : records) {
        auto group = std::find_if(groups.begin(), groups.end(), [&](const StatusGroup& candidate) {
            return candidate.status == record->status;
        });
        if (group == groups.end()) {
            groups.push_back({record->status, {}});
            // push_back may have moved the vector, so the new group is reached again from end()
            // rather than through an older iterator.
            group = std::prev(groups.end());
        }
        group->records.push_back(record);
    }
    // The sort must be stable: unknown statuses share one rank and keep their order of first
    // appearance, and each bucket keeps its inner order.
    std::stable_sort(groups.begin(), groups.end(), [](const StatusGroup& a, const StatusGroup& b) {
        return knownStatusRank(a.status) < knownStatusRank(b.status);
    });
    return groups;
}

// Each record's two times are read once into the key, so comparisons during the sort do not call
// the effective-time accessors again.
struct DoneOrderKey
{
    qint64 completedAt = 0;
    qint64 lastActivityAt = 0;
    const ConversationListOrderRecord* record = nullptr;
};

// Newest completion first, then latest activity, then title without regard to case, then id.
bool doneOrderLess(const DoneOrderKey& a, const DoneOrderKey& b)
{
    if (a.completedAt != b.completedAt)
        return a.completedAt > b.completedAt;
    if (a.lastActivityAt != b.lastActivityAt)
        return a.lastActivityAt > b.lastActivityAt;
    // Only ties of both times get here, so lower-casing the titles costs next to nothing.
    if (a.record->derivedTitle != b.record->derivedTitle) {
        const QString titleA = TextNormalizer::toLowerFull(a.record->derivedTitle);
        const QString titleB = TextNormalizer::toLowerFull(b.record->derivedTitle);
        if (titleA != titleB)
            return titleA < titleB;
    }
    // The id makes the order total, so an unstable std::sort yields the same sequence on every
    // build.
    return a.record->id < b.record->id;
}

RecordRefList refsTo(const std::vector<ConversationListOrderRecord>& records)
{
    RecordRefList refs;
    refs.reserve(records.size());
    for (const ConversationListOrderRecord& record : records)
        refs.push_back(&record);
    return refs;
}

} // namespace

// --- Completion days ----------------------------------------------------------------------------

const CompletionDay& CompletionDayMemo::dayOf(qint64 timeMs)
{
    // upper_bound finds the first day starting after timeMs, so the one before it is the latest
    // day starting at or before it. With a day spanning 1000 to 2000, 1500 hits it, while 2500
    // misses and falls through to a fresh lookup.
    auto after = m_daysByStart.upper_bound(timeMs);
    if (after != m_daysByStart.begin()) {
        const CompletionDay& before = std::prev(after)->second;
        if (timeMs < before.end)
            return before;
    }
    // Counts only misses, which are the lookups that need time-zone conversions.
    ++s_completionDayLookups;
    // The key first: it refuses a time outside the range of a date-time.
    QString key = calendarDayKey(timeMs);
    const QDate date = QDateTime::fromMSecsSinceEpoch(timeMs, Qt::LocalTime).date();
    // The end is the next day's local start, so a day containing a daylight-saving shift spans 23
    // or 25 hours instead of 24.
    CompletionDay day{std::move(key), doneDaySeparatorLabel(date),
                      date.startOfDay(Qt::LocalTime).toMSecsSinceEpoch(),
                      date.addDays(1).startOfDay(Qt::LocalTime).toMSecsSinceEpoch()};
    const qint64 start = day.start;
    // std::map nodes never move, which keeps the returned reference valid across later insertions
    // until the days are cleared.
    return m_daysByStart.try_emplace(start, std::move(day)).first->second;
}

bool CompletionDayMemo::followSystemTimeZone()
{
    // Compares against the stored id; any difference, including the first call before an id is
    // stored, drops every cached day.
    QByteArray zone = QTimeZone::systemTimeZoneId();
    if (zone == m_timeZoneId)
        return false;
    m_daysByStart.clear();
    m_timeZoneId = std::move(zone);
    return true;
}

quint64 CompletionDayMemo::lookupCount()
{
    return s_completionDayLookups;
}

void ConversationListEntryBuild::appendTask(const ConversationListOrderRecord& record)
{
    ++s_taskEntries;
    // statusScope stays unset here; the status strategy fills it in after its inner strategy has
    // appended.
    entries.append(ConversationIdListEntry{record.id, std::nullopt});
    // Keeps entryRecords index-aligned with entries: every append must push to both.
    entryRecords.push_back(&record);
}

quint64 ConversationListEntryBuild::taskEntryCount()
{
    return s_taskEntries;
}

void ConversationListEntryBuild::appendSeparator(ConversationListEntry separator)
{
    entries.append(std::move(separator));
    entryRecords.push_back(nullptr);
}

ConversationListEntries ConversationListGroupingStrategy::buildEntries(
    const std::vector<ConversationListOrderRecord>& records) const
{
    return build(records).entries;
}

ConversationListEntryBuild ConversationListGroupingStrategy::build(
    const std::vector<ConversationListOrderRecord>& records) const
{
    // The pointers refer into the caller's vector, so the build is valid only while that vector
    // lives unchanged.
    return build(refsTo(records));
}

ConversationListEntryBuild ConversationListGroupingStrategy::build(RecordRefs records) const
{
    ConversationListEntryBuild build;
    // Reserves one entry per record; separators may still grow both containers past that.
    build.entries.reserve(qsizetype(records.size()));
    build.entryRecords.reserve(records.size());
    appendEntries(records, build);
    return build;
}

// --- Flat ---------------------------------------------------------------------------------------

ConversationListGroupingStrategyPtr FlatConversationListGroupingStrategy::shared()
{
    // A single instance serves every build, since the flat strategy holds no state.
    static const auto instance = std::make_shared<const FlatConversationListGroupingStrategy>();
    return instance;
}

void FlatConversationListGroupingStrategy::appendEntries(RecordRefs records,
                                                         ConversationListEntryBuild& build) const
{
    for (const ConversationListOrderRecord* record : records)
        build.appendTask(*record);
}

// --- Priority -----------------------------------------------------------------------------------

PriorityConversationListGroupingStrategy::PriorityConversationListGroupingStrategy(
    bool showSeparators)
    : m_showSeparators(showSeparators)
{}

void PriorityConversationListGroupingStrategy::appendEntries(
    RecordRefs records, ConversationListEntryBuild& build) const
{
    const ConversationListOrderRecord* previous = nullptr;
    for (const ConversationListOrderRecord* record : records) {
        // Compares only with the task directly before: priorities 3, 3, 5 give separators before
        // the first 3 and before the 5.
        if (m_showSeparators && (!previous || previous->priority != record->priority))
            build.appendSeparator(ConversationPrioritySeparatorEntry{record->priority});
        build.appendTask(*record);
        previous = record;
    }
}

// --- Done day -----------------------------------------------------------------------------------

DoneDayConversationListGroupingStrategy::DoneDayConversationListGroupingStrategy(
    ConversationListGroupingStrategyPtr innerStrategy, QSet<QString> collapsedDoneDayKeys,
    CompletionDayMemoPtr days)
    : m_innerStrategy(std::move(innerStrategy))
    , m_collapsedDoneDayKeys(std::move(collapsedDoneDayKeys))
    , m_days(days ? std::move(days) : std::make_shared<CompletionDayMemo>())
{}

void DoneDayConversationListGroupingStrategy::appendEntries(RecordRefs records,
                                                            ConversationListEntryBuild& build) const
{
    std::vector<DoneOrderKey> keys;
    keys.reserve(records.size());
    for (const ConversationListOrderRecord* record : records)
        keys.push_back({record->effectiveCompletedAt(), record->effectiveLastActivityAt(), record});
    // Reorders newest-first regardless of the input, which keeps each day's tasks contiguous for
    // the scan below.
    std::sort(keys.begin(), keys.end(), doneOrderLess);

    // Reused for every day so that its capacity carries over.
    RecordRefList bucket;
    size_t begin = 0;
    while (begin < keys.size()) {
        // The day comes from the newest remaining task; the scan then takes following tasks while
        // they fall inside that day's bounds. Times 20:00 and 09:00 on one day, then 23:00 on the
        // day before, give a first run of two.
        const CompletionDay& day = m_days->dayOf(keys[begin].completedAt);
        size_t end = begin + 1;
        while (end < keys.size() && keys[end].completedAt >= day.start &&
               keys[end].completedAt < day.end)
            ++end;

        const bool collapsed = m_collapsedDoneDayKeys.contains(day.key);
        build.appendSeparator(
            ConversationDoneDaySeparatorEntry{day.key, day.label, int(end - begin), collapsed});
        if (!collapsed) {
            bucket.clear();
            for (size_t index = begin; index < end; ++index)
                bucket.push_back(keys[index].record);
            m_innerStrategy->appendEntries(bucket, build);
        }
        begin = end;
    }
}

// --- Status -------------------------------------------------------------------------------------

StatusConversationListGroupingStrategy::StatusConversationListGroupingStrategy(
    ConversationListGroupingStrategyPtr innerStrategy,
    ConversationListGroupingStrategyPtr doneDayStrategy, QSet<QString> collapsedStatuses,
    bool showSeparators)
    : m_innerStrategy(std::move(innerStrategy))
    , m_doneDayStrategy(std::move(doneDayStrategy))
    , m_collapsedStatuses(std::move(collapsedStatuses))
    , m_showSeparators(showSeparators)
{}

void StatusConversationListGroupingStrategy::appendEntries(RecordRefs records,
                                                           ConversationListEntryBuild& build) const
{
    for (const StatusGroup& group : groupsByStatus(records)) {
        // DONE goes to the done-day strategy only when one exists; otherwise it uses the inner
        // strategy like every other group.
        const ConversationListGroupingStrategy& groupStrategy =
            group.status == DialogStatus::done && m_doneDayStrategy ? *m_doneDayStrategy
                                                                    : *m_innerStrategy;
        // Without separators, collapsing has no effect and every group is listed in full.
        if (m_showSeparators) {
            const bool collapsed = m_collapsedStatuses.contains(group.status);
            build.appendSeparator(ConversationStatusSeparatorEntry{
                group.status, int(group.records.size()), collapsed});
            if (collapsed)
                continue;
        }
        ConversationListEntries& entries = build.entries;
        // Marks where this group's entries begin, so that only the task entries it appended,
        // including those under done-day separators, receive its status as scope.
        const qsizetype first = entries.size();
        groupStrategy.appendEntries(group.records, build);
        for (qsizetype index = first; index < entries.size(); ++index) {
            if (auto* task = std::get_if<ConversationIdListEntry>(&entries[index]))
                task->statusScope = group.status;
        }
    }
}

// --- Pinned -------------------------------------------------------------------------------------

PinnedConversationListGroupingStrategy::PinnedConversationListGroupingStrategy(
    ConversationListGroupingStrategyPtr pinnedStrategy,
    ConversationListGroupingStrategyPtr statusStrategy)
    : m_pinnedStrategy(std::move(pinnedStrategy))
    , m_statusStrategy(std::move(statusStrategy))
{}

void PinnedConversationListGroupingStrategy::appendEntries(RecordRefs records,
                                                           ConversationListEntryBuild& build) const
{
    RecordRefList pinned;
    RecordRefList unpinned;
    unpinned.reserve(records.size());
    // Both lists keep input order; only the split is new.
    for (const ConversationListOrderRecord* record : records)
        (record->pinned ? pinned : unpinned).push_back(record);
    // Pinned tasks go through the plain base, so they get no status scope and no status or
    // done-day separators.
    m_pinnedStrategy->appendEntries(pinned, build);
    m_statusStrategy->appendEntries(unpinned, build);
}

// --- The sidebar's combination ------------------------------------------------------------------

ConversationListGroupingStrategyPtr
sidebarConversationListGroupingStrategy(const SidebarConversationListGrouping& grouping,
                                        CompletionDayMemoPtr days)
{
    const ConversationListGroupingStrategyPtr base =
        grouping.isPriorityGroupingEnabled
            ? std::make_shared<const PriorityConversationListGroupingStrategy>(
                  grouping.showPrioritySeparators && !grouping.isStatusGroupingEnabled)
            : FlatConversationListGroupingStrategy::shared();
    if (!grouping.isStatusGroupingEnabled)
        return base;
    ConversationListGroupingStrategyPtr doneDay;
    // The done-day level exists only with status grouping on and priority grouping off.
    if (!grouping.isPriorityGroupingEnabled)
        doneDay = std::make_shared<const DoneDayConversationListGroupingStrategy>(
            base, grouping.collapsedDoneDayKeys, std::move(days));
    auto status = std::make_shared<const StatusConversationListGroupingStrategy>(
        base, std::move(doneDay), grouping.collapsedStatuses, grouping.showStatusSeparators);
    // Without status grouping the base is returned alone, so pinned tasks are only listed first
    // when status grouping is on.
    return std::make_shared<const PinnedConversationListGroupingStrategy>(base, std::move(status));
}

QStringList sidebarCollapsibleDoneDayKeys(const std::vector<ConversationListOrderRecord>& records,
                                          const SidebarConversationListGrouping& grouping,
                                          const CompletionDayMemoPtr& days)
{
    return sidebarCollapsibleDoneDayKeys(refsTo(records), grouping, days);
}

QStringList sidebarCollapsibleDoneDayKeys(RecordRefs records,
                                          const SidebarConversationListGrouping& grouping,
                                          const CompletionDayMemoPtr& days)
{
    QStringList dayKeys;
    // Mirrors the condition under which sidebarConversationListGroupingStrategy creates a done-day
    // level; otherwise no day is collapsible.
    if (!grouping.isStatusGroupingEnabled || grouping.isPriorityGroupingEnabled)
        return dayKeys;
    CompletionDayMemo ownDays;
    // Without a shared memo, a local one serves this call only and its days are dropped on return.
    CompletionDayMemo& memo = days ? *days : ownDays;
    // Walking the list in order, each day comes where the list first shows one of its tasks.
    QSet<qint64> seenDayStarts;
    for (const ConversationListOrderRecord* record : records) {
        // Skips the same records the done-day strategy never sees: pinned tasks and tasks not
        // DONE.
        if (record->pinned || record->status != DialogStatus::done)
            continue;
        const CompletionDay& day = memo.dayOf(record->effectiveCompletedAt());
        // Days are told apart by their start; keys follow input order, which need not be the
        // done-day strategy's newest-first order.
        if (!seenDayStarts.contains(day.start)) {
            seenDayStarts.insert(day.start);
            dayKeys.append(day.key);
        }
    }
    return dayKeys;
}

} // namespace vellora
