#pragma once

#include "domain/models/conversation_list_order_record.h"

#include <QtGlobal>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vellora {

enum class ConversationListOrderingMode
{
    // Packs keep the order of their first records in the input.
    repository,
    // Pinned packs first, then latest activity, then the smallest lower-cased title, then key.
    classic,
};

// Re-orders a task list for the sidebar and notepad mode. Every record comes out exactly once,
// the members of a conflict pack together (the original first), wherever they stood apart.
class ConversationListOrdering
{
public:
    ConversationListOrdering() = delete;

    static std::vector<ConversationListOrderRecord>
    order(const std::vector<ConversationListOrderRecord>& records,
          ConversationListOrderingMode mode);

    // How many lists have been sorted since the program started, by `order` and by the first
    // order a KeptConversationListOrder makes: tests count the sorts a change costs.
    static quint64 sortCount();
};

// A task list with its order in each mode, each made once when first asked for. A view that
// shows part of the list (a status or project filter) takes the part's order from the kept one
// by leaving the other records out, which gives what `ConversationListOrdering::order` gives
// for the part: the order of two packs depends on their own members only. A part that keeps
// some members of a conflict pack and not others (their pack then sorts by fewer members) is
// sorted on its own.
class KeptConversationListOrder
{
public:
    using Keep = std::function<bool(const ConversationListOrderRecord&)>;
    using Records = std::vector<ConversationListOrderRecord>;
    using RecordRefs = std::vector<const ConversationListOrderRecord*>;

    KeptConversationListOrder();
    explicit KeptConversationListOrder(Records records);

    const Records& records() const { return *m_records; }
    // The records, for readers that keep pointers into them beyond this object's life.
    const std::shared_ptr<const Records>& sharedRecords() const { return m_records; }

    // The records `keep` accepts (every record without it) in `mode`'s order.
    Records order(ConversationListOrderingMode mode, const Keep& keep = {}) const;
    // The same as pointers into `records()`: a view that only reads them copies none.
    RecordRefs orderedRefs(ConversationListOrderingMode mode, const Keep& keep = {}) const;
    // How many records `order` has handed to a `keep` in this process: tests count the tests a
    // change costs.
    static quint64 keepTestCount();
    // How many records have been copied out of kept lists in this process, for tests that
    // count a change's work.
    static quint64 recordCopyCount();

private:
    struct Order
    {
        // Positions in m_records, in order.
        std::vector<qsizetype> positions;
        // The number of members of each pack, in order.
        std::vector<qsizetype> packSizes;
    };

    const Order& orderIn(ConversationListOrderingMode mode) const;

    std::shared_ptr<const Records> m_records;
    mutable std::array<std::optional<Order>, 2> m_orders;
};

} // namespace vellora
