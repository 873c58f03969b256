#pragma once

#include "core/conversation_status_filter.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace vellora {

// One quick choice of the status filter menu: a fixed set of statuses chosen at once.
struct ConversationStatusFilterShortcut
{
    QString key;
    QString label;
    QStringList statuses;

    // "All", "In progress", "Completed", then one per status in canonical order.
    static const std::vector<ConversationStatusFilterShortcut>& options();
    // The status in lower case, its display label, and the status alone.
    static ConversationStatusFilterShortcut forStatus(const QString& status);

    // Whether the filter selects exactly these statuses.
    bool isActive(const ConversationStatusFilter& filter) const;
    // The filter selecting these statuses (an equal one when nothing changes).
    ConversationStatusFilter apply(const ConversationStatusFilter& filter) const;

    bool operator==(const ConversationStatusFilterShortcut&) const = default;
};

// The picker's tooltip: "Filter by task status", naming the selected statuses while it filters.
QString conversationStatusFilterToolTip(const ConversationStatusFilter& filter);

} // namespace vellora
