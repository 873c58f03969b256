#pragma once

#include "core/conversation_status_filter.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <set>

namespace vellora {

// What the board's columns are.
enum class ConversationKanbanGroupingMode
{
    status,
    priority,
};

// How a column is ordered: divided into sections by the other dimension, or by recent activity.
enum class ConversationKanbanOrderMode
{
    secondaryGrouping,
    recentActivity,
};

QString storageNameOf(ConversationKanbanGroupingMode mode);
QString storageNameOf(ConversationKanbanOrderMode mode);
// The mode a stored name reads as: an exact name, else the default (`status`). For the order
// mode the older name "priority" reads as `secondaryGrouping`; anything else as `recentActivity`.
ConversationKanbanGroupingMode groupingModeFromStorageName(const QString& name);
ConversationKanbanOrderMode orderModeFromStorageName(const QString& name);

// How the user left the board: modes, status filter, search text, the task last opened from it
// and, for each of the four layouts, the row's horizontal offset, every column's vertical offset
// and every column's collapsed groups. An immutable value; whatever it is built from, offsets of
// 0 or below (or not finite) and empty entries are dropped and group ids are sorted and unique,
// so two states that show the same thing compare equal.
class ConversationKanbanViewState
{
public:
    // Layout key → offset.
    using LayoutOffsets = std::map<QString, double>;
    // Layout key → column key → offset.
    using ColumnOffsets = std::map<QString, std::map<QString, double>>;
    // Layout key → column key → group ids.
    using CollapsedGroups = std::map<QString, std::map<QString, QStringList>>;

    struct Fields
    {
        ConversationKanbanGroupingMode groupingMode = ConversationKanbanGroupingMode::status;
        ConversationKanbanOrderMode orderMode = ConversationKanbanOrderMode::recentActivity;
        ConversationStatusFilter statusFilter = ConversationStatusFilter::all();
        QString query{};
        std::optional<QString> lastSelectedConversationId{};
        LayoutOffsets horizontalScrollOffsetsByLayout{};
        ColumnOffsets columnScrollOffsetsByLayout{};
        CollapsedGroups collapsedGroupIdsByLayout{};
    };

    // Every member left out keeps this state's value; `lastSelectedConversationId` set to an
    // empty optional clears the id.
    struct Changes
    {
        std::optional<ConversationKanbanGroupingMode> groupingMode{};
        std::optional<ConversationKanbanOrderMode> orderMode{};
        std::optional<ConversationStatusFilter> statusFilter{};
        std::optional<QString> query{};
        std::optional<std::optional<QString>> lastSelectedConversationId{};
        std::optional<LayoutOffsets> horizontalScrollOffsetsByLayout{};
        std::optional<ColumnOffsets> columnScrollOffsetsByLayout{};
        std::optional<CollapsedGroups> collapsedGroupIdsByLayout{};
    };

    ConversationKanbanViewState();
    explicit ConversationKanbanViewState(Fields fields);

    // "status:recentActivity" and the like.
    static QString layoutKeyFor(ConversationKanbanGroupingMode grouping,
                                ConversationKanbanOrderMode order);

    ConversationKanbanGroupingMode groupingMode() const { return m_fields.groupingMode; }
    ConversationKanbanOrderMode orderMode() const { return m_fields.orderMode; }
    const ConversationStatusFilter& statusFilter() const { return m_fields.statusFilter; }
    const QString& query() const { return m_fields.query; }
    const std::optional<QString>& lastSelectedConversationId() const
    {
        return m_fields.lastSelectedConversationId;
    }
    const LayoutOffsets& horizontalScrollOffsetsByLayout() const
    {
        return m_fields.horizontalScrollOffsetsByLayout;
    }
    const ColumnOffsets& columnScrollOffsetsByLayout() const
    {
        return m_fields.columnScrollOffsetsByLayout;
    }
    const CollapsedGroups& collapsedGroupIdsByLayout() const
    {
        return m_fields.collapsedGroupIdsByLayout;
    }

    QString currentLayoutKey() const;
    // 0 when the current layout has none.
    double currentHorizontalScrollOffset() const;
    // The column's offset under the current layout, 0 when none.
    double currentColumnScrollOffset(const QString& columnKey) const;
    // The column's collapsed ids under the current layout, empty when none.
    QStringList currentCollapsedGroupIds(const QString& columnKey) const;

    ConversationKanbanViewState copyWith(const Changes& changes) const;
    // An offset of 0 or below removes the current layout's entry.
    ConversationKanbanViewState withCurrentHorizontalScrollOffset(double offset) const;
    ConversationKanbanViewState withCurrentColumnScrollOffset(const QString& columnKey,
                                                              double offset) const;
    // An empty set removes the column's entry.
    ConversationKanbanViewState withCurrentCollapsedGroupIds(const QString& columnKey,
                                                             const std::set<QString>& ids) const;

    // The stored JSON text: one object, members in a fixed order, offsets as reals.
    QString toJsonText() const;
    // Reads any text leniently: a member that does not fit takes its default. None when the
    // text is not a JSON object.
    static std::optional<ConversationKanbanViewState> fromJsonText(const QString& text);

    bool operator==(const ConversationKanbanViewState& other) const;

private:
    Fields m_fields;
};

} // namespace vellora
