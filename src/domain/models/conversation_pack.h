#pragma once

#include <QHash>
#include <QString>

#include <algorithm>
#include <vector>

namespace vellora::conversation_pack {

// A task and the conflict copies forked from it share a pack key and are listed together, the
// original first. These helpers serve both task records (ConversationSummary and
// ConversationListOrderRecord), which name their fields alike.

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

// One pack with the aggregates both list orders sort by.
template<typename Record>
struct Pack
{
    QString key;
    std::vector<Record> members; // in arrival order until flattened
    qsizetype firstPosition = 0; // of the first member in the input
    bool pinned = false;
    int highestPriority = 1;
    qint64 latestActivity = 0; // effective activity
    qint64 latestUpdatedAt = 0;
};

// The records grouped by pack key, packs in the order of their first records.
template<typename Record>
std::vector<Pack<Record>> group(std::vector<Record> records)
{
    std::vector<Pack<Record>> packs;
    QHash<QString, qsizetype> indexByKey;
    indexByKey.reserve(qsizetype(records.size()));
    for (qsizetype position = 0; position < qsizetype(records.size()); ++position) {
        Record& record = records[size_t(position)];
        const QString& key = packKey(record);
        auto found = indexByKey.constFind(key);
        if (found == indexByKey.cend()) {
            found = indexByKey.insert(key, qsizetype(packs.size()));
            Pack<Record> pack;
            pack.key = key;
            pack.firstPosition = position;
            packs.push_back(std::move(pack));
        }
        Pack<Record>& pack = packs[size_t(*found)];
        pack.pinned = pack.pinned || record.pinned;
        pack.highestPriority = std::max(pack.highestPriority, int(record.priority));
        pack.latestActivity = std::max(pack.latestActivity, record.effectiveLastActivityAt());
        pack.latestUpdatedAt = std::max(pack.latestUpdatedAt, record.updatedAt);
        pack.members.push_back(std::move(record));
    }
    return packs;
}

// The packs sorted by `packBefore`, each pack's members in member order, one after the other.
template<typename Record, typename PackBefore>
std::vector<Record> flatten(std::vector<Pack<Record>> packs, PackBefore&& packBefore)
{
    std::sort(packs.begin(), packs.end(), packBefore);
    std::vector<Record> ordered;
    size_t total = 0;
    for (const auto& pack : packs)
        total += pack.members.size();
    ordered.reserve(total);
    for (auto& pack : packs) {
        std::sort(pack.members.begin(), pack.members.end(), &memberBefore<Record>);
        std::move(pack.members.begin(), pack.members.end(), std::back_inserter(ordered));
    }
    return ordered;
}

// The order the task list is read in: pinned packs, then by priority, latest activity, latest
// change, pack key.
template<typename Record>
std::vector<Record> repositoryOrder(std::vector<Record> records)
{
    return flatten(group(std::move(records)), [](const Pack<Record>& a, const Pack<Record>& b) {
        if (a.pinned != b.pinned)
            return a.pinned;
        if (a.highestPriority != b.highestPriority)
            return a.highestPriority > b.highestPriority;
        if (a.latestActivity != b.latestActivity)
            return a.latestActivity > b.latestActivity;
        if (a.latestUpdatedAt != b.latestUpdatedAt)
            return a.latestUpdatedAt > b.latestUpdatedAt;
        return a.key < b.key;
    });
}

} // namespace vellora::conversation_pack
