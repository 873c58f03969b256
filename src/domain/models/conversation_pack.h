#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

namespace vellora::conversation_pack {

// A task and the conflict copies forked from it share a pack key and are listed together, the
// original first. These helpers serve both task records (ConversationSummary and
// ConversationListOrderRecord), which name their fields alike. They run on every re-emission of
// the task list, so they group by record positions and move each record only once.

template<typename Record>
const QString& packKey(const Record& record)
{
    return record.conflictGroupId ? *record.conflictGroupId : record.id;
}

template<typename Record>
bool isOriginal(const Record& record)
{
    return !record.conflictGroupId && !record.conflictOriginConversationId;
}

// Order inside a pack: the original, then copies by when the conflict was made (else by
// creation), then by creation, then by id.
template<typename Record>
bool memberBefore(const Record& a, const Record& b)
{
    const bool aOriginal = isOriginal(a);
    if (aOriginal != isOriginal(b))
        return aOriginal;
    const qint64 aMade = a.conflictCreatedAt.value_or(a.createdAt);
    const qint64 bMade = b.conflictCreatedAt.value_or(b.createdAt);
    if (aMade != bMade)
        return aMade < bMade;
    if (a.createdAt != b.createdAt)
        return a.createdAt < b.createdAt;
    return a.id < b.id;
}

// One pack: its members as a chain of record positions, and the aggregates both list orders
// sort by.
struct Pack
{
    const QString* key = nullptr; // points into the grouped records
    qsizetype index = 0;          // of the pack in first-appearance order
    qsizetype firstPosition = 0;  // of its first member in the input
    qsizetype head = 0;
    qsizetype tail = 0;
    qsizetype size = 0;
    bool pinned = false;
    int highestPriority = 1;
    qint64 latestActivity = 0; // effective activity
    qint64 latestUpdatedAt = 0;
};

struct Grouping
{
    std::vector<Pack> packs;     // in the order of their first members
    std::vector<qsizetype> next; // next member of the same pack, or -1
};

// Counts `record` into the pack's aggregates.
template<typename Record>
void addMember(Pack& pack, const Record& record)
{
    ++pack.size;
    pack.pinned = pack.pinned || record.pinned;
    pack.highestPriority = std::max(pack.highestPriority, int(record.priority));
    pack.latestActivity = std::max(pack.latestActivity, record.effectiveLastActivityAt());
    pack.latestUpdatedAt = std::max(pack.latestUpdatedAt, record.updatedAt);
}

// The records grouped by pack key. Only keys that some copy names as its group need a lookup:
// every other record starts a pack of its own.
template<typename Record>
Grouping group(const std::vector<Record>& records)
{
    QSet<QStringView> groupKeys;
    for (const Record& record : records) {
        if (record.conflictGroupId)
            groupKeys.insert(*record.conflictGroupId);
    }
    Grouping grouping;
    grouping.packs.reserve(records.size());
    grouping.next.assign(records.size(), -1);
    QHash<QStringView, qsizetype> packOfKey;
    for (qsizetype position = 0; position < qsizetype(records.size()); ++position) {
        const Record& record = records[size_t(position)];
        const QString& key = packKey(record);
        qsizetype packIndex = -1;
        const bool shared = !groupKeys.isEmpty() && groupKeys.contains(key);
        if (shared) {
            const auto found = packOfKey.constFind(key);
            if (found != packOfKey.cend())
                packIndex = *found;
        }
        if (packIndex < 0) {
            packIndex = qsizetype(grouping.packs.size());
            Pack pack;
            pack.key = &key;
            pack.index = packIndex;
            pack.firstPosition = position;
            pack.head = position;
            pack.tail = position;
            grouping.packs.push_back(pack);
            if (shared)
                packOfKey.insert(key, packIndex);
        } else {
            Pack& pack = grouping.packs[size_t(packIndex)];
            grouping.next[size_t(pack.tail)] = position;
            pack.tail = position;
        }
        addMember(grouping.packs[size_t(packIndex)], record);
    }
    return grouping;
}

// The positions of a pack's members, in arrival order.
inline std::vector<qsizetype> memberPositions(const Grouping& grouping, const Pack& pack)
{
    std::vector<qsizetype> positions;
    positions.reserve(size_t(pack.size));
    for (qsizetype at = pack.head; at >= 0; at = grouping.next[size_t(at)])
        positions.push_back(at);
    return positions;
}

// The positions of `records` with the packs sorted by `packBefore`, each pack's members in
// member order, one after the other. Leaves `grouping.packs` in that order.
template<typename Record, typename PackBefore>
std::vector<qsizetype> flattenedPositions(const std::vector<Record>& records, Grouping& grouping,
                                          PackBefore&& packBefore)
{
    std::sort(grouping.packs.begin(), grouping.packs.end(), packBefore);
    std::vector<qsizetype> ordered;
    ordered.reserve(records.size());
    for (const Pack& pack : grouping.packs) {
        if (pack.size == 1) {
            ordered.push_back(pack.head);
            continue;
        }
        std::vector<qsizetype> positions = memberPositions(grouping, pack);
        std::sort(positions.begin(), positions.end(), [&](qsizetype a, qsizetype b) {
            return memberBefore(records[size_t(a)], records[size_t(b)]);
        });
        ordered.insert(ordered.end(), positions.begin(), positions.end());
    }
    return ordered;
}

// The packs sorted by `packBefore`, each pack's members in member order, one after the other.
template<typename Record, typename PackBefore>
std::vector<Record> flatten(std::vector<Record> records, Grouping grouping, PackBefore&& packBefore)
{
    const std::vector<qsizetype> positions =
        flattenedPositions(records, grouping, std::forward<PackBefore>(packBefore));
    std::vector<Record> ordered;
    ordered.reserve(records.size());
    for (const qsizetype position : positions)
        ordered.push_back(std::move(records[size_t(position)]));
    return ordered;
}

// The order the task list is read in: pinned packs, then by priority, latest activity, latest
// change, pack key. A total order: no two packs share a key.
inline bool repositoryPackBefore(const Pack& a, const Pack& b)
{
    if (a.pinned != b.pinned)
        return a.pinned;
    if (a.highestPriority != b.highestPriority)
        return a.highestPriority > b.highestPriority;
    if (a.latestActivity != b.latestActivity)
        return a.latestActivity > b.latestActivity;
    if (a.latestUpdatedAt != b.latestUpdatedAt)
        return a.latestUpdatedAt > b.latestUpdatedAt;
    return *a.key < *b.key;
}

template<typename Record>
std::vector<Record> repositoryOrder(std::vector<Record> records)
{
    Grouping grouping = group(records);
    return flatten(std::move(records), std::move(grouping), &repositoryPackBefore);
}

// The current state of some tasks, re-read by id: `rows` holds those still listed, and an id of
// `ids` without a row has left the list (deleted or hidden).
template<typename Record>
struct RowChanges
{
    QSet<QString> ids;
    std::vector<Record> rows;
};

// The aggregates of the pack whose members occupy list[first, last).
template<typename Record>
Pack packOfRun(const std::vector<Record>& list, qsizetype first, qsizetype last)
{
    Pack pack;
    pack.key = &packKey(list[size_t(first)]);
    for (qsizetype at = first; at < last; ++at)
        addMember(pack, list[size_t(at)]);
    return pack;
}

// The pack that list[position] belongs to; its members are next to each other.
template<typename Record>
Pack packAt(const std::vector<Record>& list, qsizetype position)
{
    const QString& key = packKey(list[size_t(position)]);
    qsizetype first = position;
    while (first > 0 && packKey(list[size_t(first - 1)]) == key)
        --first;
    qsizetype last = position + 1;
    while (last < qsizetype(list.size()) && packKey(list[size_t(last)]) == key)
        ++last;
    return packOfRun(list, first, last);
}

// Brings `list`, in repository order, to the state a whole read would give after `changes`:
// the packs of the changed tasks (before and after the change) are taken out, rebuilt and put
// back at the place a binary search over the pack order finds. True when the list changed.
// Membership in a set of a few texts: most commits name one task, and for one or two a direct
// comparison beats hashing each of ten thousand ids.
class FewTexts
{
public:
    explicit FewTexts(const QSet<QString>& texts)
        : m_set(texts)
        , m_list(texts.size() <= 4 ? texts.values() : QStringList())
    {}

    bool contains(const QString& text) const
    {
        if (m_set.size() > 4)
            return m_set.contains(text);
        return std::any_of(m_list.cbegin(), m_list.cend(),
                           [&](const QString& one) { return one == text; });
    }

private:
    const QSet<QString>& m_set;
    QStringList m_list;
};

template<typename Record>
bool applyRowChanges(std::vector<Record>& list, RowChanges<Record> changes)
{
    const FewTexts changedIds(changes.ids);
    QHash<QString, const Record*> changed;
    for (const Record& row : changes.rows)
        changed.insert(row.id, &row);

    // The packs to rebuild: of each changed task as listed, and as it is now.
    QSet<QString> keys;
    qsizetype listed = 0;
    bool differs = false;
    for (const Record& record : list) {
        if (!changedIds.contains(record.id))
            continue;
        ++listed;
        keys.insert(packKey(record));
        const auto now = changed.constFind(record.id);
        differs = differs || now == changed.cend() || !(**now == record);
    }
    differs = differs || listed != qsizetype(changes.rows.size());
    if (!differs)
        return false;
    for (const Record& row : changes.rows)
        keys.insert(packKey(row));

    // Their members, without the changed tasks' old records, plus the changed tasks' new ones.
    const FewTexts rebuilt(keys);
    QHash<QString, std::vector<Record>> packs;
    auto kept = list.begin();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (!rebuilt.contains(packKey(*it))) {
            if (kept != it)
                *kept = std::move(*it);
            ++kept;
        } else if (!changedIds.contains(it->id)) {
            const QString key = packKey(*it);
            packs[key].push_back(std::move(*it));
        }
    }
    list.erase(kept, list.end());
    for (Record& row : changes.rows)
        packs[packKey(row)].push_back(std::move(row));

    for (auto it = packs.begin(); it != packs.end(); ++it) {
        std::vector<Record>& members = it.value();
        std::sort(members.begin(), members.end(), &memberBefore<Record>);
        const Pack pack = packOfRun(members, 0, qsizetype(members.size()));
        // The records of earlier packs come first; the search lands on the start of a pack.
        const auto at = std::partition_point(list.begin(), list.end(), [&](const Record& record) {
            return repositoryPackBefore(packAt(list, &record - list.data()), pack);
        });
        list.insert(at, std::make_move_iterator(members.begin()),
                    std::make_move_iterator(members.end()));
    }
    return true;
}

} // namespace vellora::conversation_pack
