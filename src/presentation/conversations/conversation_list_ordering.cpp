/*
 * Orders conversation records pack by pack: orderedPositions groups the records with
 * conversation_pack, sorts the packs by the mode's rule and returns record positions, which order
 * then copies out. KeptConversationListOrder computes those positions and pack sizes once per mode
 * and keeps them in m_orders. It then serves filtered views by walking the packs in kept order and
 * dropping the records the keep test rejects. When a filter keeps only part of a pack, the kept
 * records are gathered and sorted afresh, and three process-wide atomic counters record sorts,
 * keep tests and record copies.
 */
#include "presentation/conversations/conversation_list_ordering.h"

#include "core/utils/text_normalizer.h"
#include "domain/models/conversation_pack.h"

#include <atomic>

namespace vellora {

namespace {

// Process-wide counters read by sortCount, keepTestCount and recordCopyCount; being atomic,
// concurrent increments are not lost.
std::atomic<quint64> sortsMade{0};
std::atomic<quint64> keepTests{0};
std::atomic<quint64> recordCopies{0};

using conversation_pack::Pack;

// The positions of `records` in `mode`'s order; with `packSizes`, the size of each pack too.
std::vector<qsizetype> orderedPositions(const std::vector<ConversationListOrderRecord>& records,
                                        ConversationListOrderingMode mode,
                                        std::vector<qsizetype>* packSizes = nullptr)
{
    // Counted on every call, whether it comes from order, from orderIn or from a split-pack
    // re-sort.
    ++sortsMade;
    conversation_pack::Grouping grouping = conversation_pack::group(records);
    std::vector<qsizetype> positions;
    if (mode == ConversationListOrderingMode::repository) {
        positions = conversation_pack::flattenedPositions(
            records, grouping,
            [](const Pack& a, const Pack& b) { return a.firstPosition < b.firstPosition; });
    } else {
        // The smallest lower-cased title of each pack, by the pack's index.
        std::vector<QString> smallestTitle(grouping.packs.size());
        // Computed once per pack before sorting, so the comparator only looks titles up;
        // pack.index must be below packs.size().
        for (const Pack& pack : grouping.packs) {
            QString& smallest = smallestTitle[size_t(pack.index)];
            // The first member seeds the minimum, so even an empty title counts; e.g. members
            // titled "Beta" then "alpha" leave "alpha".
            bool first = true;
            for (const qsizetype position : conversation_pack::memberPositions(grouping, pack)) {
                QString lowered =
                    TextNormalizer::toLowerFull(records[size_t(position)].derivedTitle);
                if (first || lowered < smallest)
                    smallest = std::move(lowered);
                first = false;
            }
        }
        positions = conversation_pack::flattenedPositions(
            records, grouping, [&](const Pack& a, const Pack& b) {
                // Returning a.pinned puts a pinned a before an unpinned b, and an unpinned a after
                // a pinned b.
                if (a.pinned != b.pinned)
                    return a.pinned;
                // The larger latestActivity sorts first; titles are compared only when activity is
                // equal.
                if (a.latestActivity != b.latestActivity)
                    return a.latestActivity > b.latestActivity;
                const QString& aTitle = smallestTitle[size_t(a.index)];
                const QString& bTitle = smallestTitle[size_t(b.index)];
                if (aTitle != bTitle)
                    return aTitle < bTitle;
                // When pin, activity and smallest title are all equal, the packs' keys decide.
                return *a.key < *b.key;
            });
    }
    // Only orderIn asks for sizes; orderedRefs reads positions in consecutive runs of these sizes,
    // one run per pack.
    if (packSizes) {
        packSizes->clear();
        packSizes->reserve(grouping.packs.size());
        for (const Pack& pack : grouping.packs)
            packSizes->push_back(pack.size);
    }
    return positions;
}

// Copies the records at the given positions, in that order; each position must index into records.
std::vector<ConversationListOrderRecord>
recordsAt(const std::vector<ConversationListOrderRecord>& records,
          const std::vector<qsizetype>& positions)
{
    std::vector<ConversationListOrderRecord> ordered;
    ordered.reserve(positions.size());
    for (const qsizetype position : positions)
        ordered.push_back(records[size_t(position)]);
    return ordered;
}

} // namespace

std::vector<ConversationListOrderRecord>
ConversationListOrdering::order(const std::vector<ConversationListOrderRecord>& records,
                                ConversationListOrderingMode mode)
{
    // Sorts afresh on each call; nothing is kept between calls.
    return recordsAt(records, orderedPositions(records, mode));
}

quint64 ConversationListOrdering::sortCount()
{
    return sortsMade;
}

quint64 KeptConversationListOrder::keepTestCount()
{
    return keepTests;
}

quint64 KeptConversationListOrder::recordCopyCount()
{
    return recordCopies;
}

// Both constructors make m_records non-null, so records() can always dereference it.
KeptConversationListOrder::KeptConversationListOrder()
    : m_records(std::make_shared<const Records>())
{}

KeptConversationListOrder::KeptConversationListOrder(Records records)
    : m_records(std::make_shared<const Records>(std::move(records)))
{}

const KeptConversationListOrder::Order&
KeptConversationListOrder::orderIn(ConversationListOrderingMode mode) const
{
    // Filled on the first request for a mode and reused after that; m_orders is mutable so this
    // const method can fill it. The mode's value indexes a two-element array, so it must be 0 or
    // 1.
    std::optional<Order>& kept = m_orders[size_t(mode)];
    if (!kept) {
        Order order;
        order.positions = orderedPositions(*m_records, mode, &order.packSizes);
        kept = std::move(order);
    }
    return *kept;
}

KeptConversationListOrder::Records
KeptConversationListOrder::order(ConversationListOrderingMode mode, const Keep& keep) const
{
    const RecordRefs refs = orderedRefs(mode, keep);
    // One copy is counted per reference returned.
    recordCopies += refs.size();
    Records ordered;
    ordered.reserve(refs.size());
    for (const ConversationListOrderRecord* record : refs)
        ordered.push_back(*record);
    return ordered;
}

KeptConversationListOrder::RecordRefs
KeptConversationListOrder::orderedRefs(ConversationListOrderingMode mode, const Keep& keep) const
{
    const Records& records = *m_records;
    const Order& kept = orderIn(mode);
    RecordRefs ordered;
    ordered.reserve(kept.positions.size());
    // Without a keep test the kept positions are returned as they stand, and no test is counted.
    if (!keep) {
        for (const qsizetype position : kept.positions)
            ordered.push_back(&records[size_t(position)]);
        return ordered;
    }
    // Counts one keep test per record for this walk.
    keepTests += records.size();
    size_t at = 0;
    // Each pack's members are consecutive in positions, so at advances through them in runs of
    // that pack's size.
    for (const qsizetype size : kept.packSizes) {
        qsizetype taken = 0;
        for (qsizetype member = 0; member < size; ++member, ++at) {
            const ConversationListOrderRecord& record = records[size_t(kept.positions[at])];
            if (keep(record)) {
                ordered.push_back(&record);
                ++taken;
            }
        }
        // E.g. a pack of 3 with 2 kept gives taken 2, a split; 0 or 3 keeps the pack whole or
        // drops it and the walk goes on.
        if (taken != 0 && taken != size) {
            // A split pack: its aggregates, and so its place, come from the kept members alone.
            keepTests += records.size();
            // Every record is tested again; partOrigins maps each position in part back to its
            // record, so the result still points into records().
            Records part;
            std::vector<const ConversationListOrderRecord*> partOrigins;
            for (const ConversationListOrderRecord& record : records) {
                if (keep(record)) {
                    part.push_back(record);
                    partOrigins.push_back(&record);
                }
            }
            recordCopies += part.size();
            // References gathered from earlier packs are dropped, because the re-sort covers the
            // whole kept part.
            ordered.clear();
            for (const qsizetype position : orderedPositions(part, mode))
                ordered.push_back(partOrigins[size_t(position)]);
            // Returns at the first split pack, since the re-sort has already placed every kept
            // record.
            return ordered;
        }
    }
    return ordered;
}

} // namespace vellora
