#pragma once

#include "presentation/kanban/conversation_kanban_board_data.h"
#include "presentation/kanban/conversation_kanban_view_state.h"

#include <QString>

#include <optional>
#include <set>
#include <vector>

namespace vellora {

// Where the board's columns stand in a row `availableWidth` wide: each column 272 to 336 wide,
// 14 apart, the row centred when it fits and scrolling when it does not.
struct ConversationKanbanRowGeometry
{
    static constexpr qreal gap = 14;
    static constexpr qreal minColumnWidth = 272;
    static constexpr qreal maxColumnWidth = 336;

    qreal columnWidth = 0;
    // At least the available width.
    qreal contentWidth = 0;
    // The left edge of the first column inside the content.
    qreal firstColumnX = 0;

    static ConversationKanbanRowGeometry forWidth(qreal availableWidth, int columnCount);
};

// The bulk menu of a column's groups: which labels and keys it has.
struct ConversationKanbanBulkMenuConfig
{
    enum class Kind
    {
        doneDates,
        secondarySections,
    };
    Kind kind = Kind::doneDates;
    QString menuKey;
    QString itemKeyPrefix;
    QString expandLabel;
    QString collapseLabel;
    bool operator==(const ConversationKanbanBulkMenuConfig&) const = default;
};

// What one column shows and which of its groups may collapse, from its data and the board's
// modes. Section keys and day keys share one set of collapsed ids; only one kind is active in a
// column at a time.
class ConversationKanbanColumnModel
{
public:
    ConversationKanbanColumnModel(const ConversationKanbanColumnData& column,
                                  ConversationKanbanGroupingMode grouping,
                                  ConversationKanbanOrderMode order);

    const ConversationKanbanColumnData& column() const { return *m_column; }
    ConversationKanbanGroupingMode grouping() const { return m_grouping; }
    ConversationKanbanOrderMode order() const { return m_order; }

    // The sections that hold tasks, in order.
    std::vector<const ConversationKanbanSectionData*> activeSections() const;
    std::set<QString> activeSectionIds() const;
    std::set<QString> activeDateGroupIds() const;
    // The done column of status columns ordered by recent activity.
    bool showsDoneDateGrouping() const;
    bool isDoneDateBulkMenuEnabled() const;
    bool showsSecondarySectionCollapse() const;
    std::set<QString> activeCollapsibleGroupIds() const;
    std::optional<ConversationKanbanBulkMenuConfig> bulkMenuConfig() const;

    // "No open tasks".
    QString emptyLabel() const;

private:
    const ConversationKanbanColumnData* m_column;
    ConversationKanbanGroupingMode m_grouping;
    ConversationKanbanOrderMode m_order;
};

// The collapse operations of a column on its working set; each gives the set to report, or none
// when nothing is to be reported.
namespace conversation_kanban_collapse {

std::set<QString> toggled(std::set<QString> working, const QString& id);
// The working set becomes exactly `ids`, reported even when unchanged; none for no ids.
std::optional<std::set<QString>> collapseAll(const std::set<QString>& ids);
// `ids` leave the working set; none when either is empty.
std::optional<std::set<QString>> expandAll(std::set<QString> working, const std::set<QString>& ids);
// The stored ids a rebuilt column keeps: those that are active. Dropped ids are not reported.
std::set<QString> restrictedTo(const std::set<QString>& stored, const std::set<QString>& active);

} // namespace conversation_kanban_collapse

// One row of a column's flat list: headers, cards and the gaps between them.
struct ConversationKanbanColumnRow
{
    enum class Kind
    {
        sectionHeader,
        dayHeader,
        card,
        gap,
    };
    Kind kind = Kind::gap;
    const ConversationKanbanSectionData* section = nullptr;
    const ConversationKanbanDateGroupEntryData* dayGroup = nullptr;
    const ConversationSummary* task = nullptr;
    // Headers: whether the group is collapsed. Gaps: their height.
    bool isCollapsed = false;
    qreal gapExtent = 0;
};

namespace conversation_kanban_column_rows {

constexpr qreal sectionGap = 14;
constexpr qreal entryGap = 8;

// The column's rows under `collapsed`: each active section (a header when the board uses
// secondary grouping, then unless collapsed its entries), 14 between sections; every card and
// every day header with 8 below, except a collapsed day group that ends its section.
std::vector<ConversationKanbanColumnRow> build(const ConversationKanbanColumnModel& model,
                                               const std::set<QString>& collapsed);

} // namespace conversation_kanban_column_rows

} // namespace vellora
