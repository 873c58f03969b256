#pragma once

#include "domain/models/conversation_list_order_record.h"

#include <QtGlobal>

#include <array>
#include <functional>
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

    KeptConversationListOrder() = default;
    explicit KeptConversationListOrder(std::vector<ConversationListOrderRecord> records);

    const std::vector<ConversationListOrderRecord>& records() const { return m_records; }

    // The records `keep` accepts (every record without it) in `mode`'s order.
    std::vector<ConversationListOrderRecord> order(ConversationListOrderingMode mode,
                                                   const Keep& keep = {}) const;
    // How many records `order` has handed to a `keep` in this process: tests count the tests a
    // change costs.
    static quint64 keepTestCount();

private:
    struct Order
    {
        // Positions in m_records, in order.
        std::vector<qsizetype> positions;
        // The number of members of each pack, in order.
        std::vector<qsizetype> packSizes;
    };

    const Order& orderIn(ConversationListOrderingMode mode) const;

    std::vector<ConversationListOrderRecord> m_records;
    mutable std::array<std::optional<Order>, 2> m_orders;
};

} // namespace vellora
