/*
 * Lays out the board's row of columns, works out for one column which sections and day groups hold
 * tasks and may collapse and which bulk menu applies, transforms sets of collapsed ids, and
 * flattens a column into rows of headers, cards and gaps. The model only points at the column data
 * and keeps the grouping and order modes, so every query reads that data live; `build` walks the
 * model's active sections under a caller's collapsed set. The rows point into the column data too,
 * so that data must outlive both the model and the rows built from it. The collapse helpers take
 * and return sets and keep no state.
 */
#include "presentation/kanban/conversation_kanban_column_model.h"

#include "core/dialog_status.h"

#include <algorithm>

namespace vellora {

// Example: 1000 wide with 2 columns gives (1000 - 14) / 2 = 493, clamped to 336, a row of 686 and
// a first column at (1000 - 686) / 2 = 157; with 5 columns, 188.8 clamps to 272, so the row is
// 1416 wide, the content grows to 1416 and the first column sits at 0.
ConversationKanbanRowGeometry ConversationKanbanRowGeometry::forWidth(qreal availableWidth,
                                                                      int columnCount)
{
    // A count below one is treated as one column, so the division never divides by zero and the
    // gap total never goes negative.
    const int n = std::max(columnCount, 1);
    const qreal gaps = (n - 1) * gap;
    const qreal width = std::clamp((availableWidth - gaps) / n, minColumnWidth, maxColumnWidth);
    const qreal row = n * width + gaps;
    // The content is never narrower than the available width; when the row overflows, the two are
    // equal and the first column starts at 0.
    const qreal content = std::max(availableWidth, row);
    return {.columnWidth = width, .contentWidth = content, .firstColumnX = (content - row) / 2};
}

ConversationKanbanColumnModel::ConversationKanbanColumnModel(
    const ConversationKanbanColumnData& column, ConversationKanbanGroupingMode grouping,
    ConversationKanbanOrderMode order)
    : m_column(&column)
    , m_grouping(grouping)
    , m_order(order)
{}

std::vector<const ConversationKanbanSectionData*>
ConversationKanbanColumnModel::activeSections() const
{
    std::vector<const ConversationKanbanSectionData*> active;
    for (const ConversationKanbanSectionData& section : m_column->sections) {
        // Activity is judged by the section's `count`, not by the size of its entries.
        if (section.count > 0)
            active.push_back(&section);
    }
    return active;
}

std::set<QString> ConversationKanbanColumnModel::activeSectionIds() const
{
    std::set<QString> ids;
    for (const ConversationKanbanSectionData* section : activeSections())
        ids.insert(section->key);
    return ids;
}

std::set<QString> ConversationKanbanColumnModel::activeDateGroupIds() const
{
    std::set<QString> ids;
    // This walks every section's entries, including those of sections with a zero count.
    for (const ConversationKanbanSectionData& section : m_column->sections) {
        for (const ConversationKanbanSectionEntryData& entry : section.entries) {
            if (const auto* group = std::get_if<ConversationKanbanDateGroupEntryData>(&entry))
                ids.insert(group->dayKey);
        }
    }
    return ids;
}

bool ConversationKanbanColumnModel::showsDoneDateGrouping() const
{
    return m_grouping == ConversationKanbanGroupingMode::status &&
           m_order == ConversationKanbanOrderMode::recentActivity &&
           m_column->key == DialogStatus::done;
}

bool ConversationKanbanColumnModel::isDoneDateBulkMenuEnabled() const
{
    return showsDoneDateGrouping() && !activeDateGroupIds().empty();
}

bool ConversationKanbanColumnModel::showsSecondarySectionCollapse() const
{
    return m_order == ConversationKanbanOrderMode::secondaryGrouping;
}

std::set<QString> ConversationKanbanColumnModel::activeCollapsibleGroupIds() const
{
    std::set<QString> ids;
    // Both kinds may contribute; `merge` moves the date ids into the set and leaves any id already
    // present behind in the temporary.
    if (showsSecondarySectionCollapse())
        ids = activeSectionIds();
    if (showsDoneDateGrouping())
        ids.merge(activeDateGroupIds());
    return ids;
}

std::optional<ConversationKanbanBulkMenuConfig>
ConversationKanbanColumnModel::bulkMenuConfig() const
{
    using Kind = ConversationKanbanBulkMenuConfig::Kind;
    // The done-date menu takes precedence; the section menu is only considered when no date menu
    // applies.
    if (isDoneDateBulkMenuEnabled()) {
        return ConversationKanbanBulkMenuConfig{
            Kind::doneDates, QStringLiteral("kanban-done-day-bulk-context-menu"),
            QStringLiteral("kanban-done-day-bulk-context"), QStringLiteral("Expand all dates"),
            QStringLiteral("Collapse all dates")};
    }
    // No menu without secondary grouping or when no section holds tasks.
    if (!showsSecondarySectionCollapse() || activeSectionIds().empty())
        return std::nullopt;
    // With priority grouping the sections are statuses; every other grouping gets the priority
    // labels.
    if (m_grouping == ConversationKanbanGroupingMode::priority) {
        return ConversationKanbanBulkMenuConfig{
            Kind::secondarySections, QStringLiteral("kanban-status-section-bulk-context-menu"),
            QStringLiteral("kanban-status-section-bulk-context"),
            QStringLiteral("Expand all statuses"), QStringLiteral("Collapse all statuses")};
    }
    return ConversationKanbanBulkMenuConfig{
        Kind::secondarySections, QStringLiteral("kanban-priority-section-bulk-context-menu"),
        QStringLiteral("kanban-priority-section-bulk-context"),
        QStringLiteral("Expand all priorities"), QStringLiteral("Collapse all priorities")};
}

QString ConversationKanbanColumnModel::emptyLabel() const
{
    // A column labelled "Open" gives "No open tasks".
    return QStringLiteral("No ") + m_column->label.toLower() + QStringLiteral(" tasks");
}

namespace conversation_kanban_collapse {

std::set<QString> toggled(std::set<QString> working, const QString& id)
{
    // `erase` returns how many it removed, so an absent id is inserted and a present one removed.
    if (!working.erase(id))
        working.insert(id);
    return working;
}

std::optional<std::set<QString>> collapseAll(const std::set<QString>& ids)
{
    // The set is returned even when it equals the current one, so the caller always reports it.
    if (ids.empty())
        return std::nullopt;
    return ids;
}

std::optional<std::set<QString>> expandAll(std::set<QString> working, const std::set<QString>& ids)
{
    // A non-empty working set is returned even when none of `ids` was in it.
    if (working.empty() || ids.empty())
        return std::nullopt;
    for (const QString& id : ids)
        working.erase(id);
    return working;
}

std::set<QString> restrictedTo(const std::set<QString>& stored, const std::set<QString>& active)
{
    std::set<QString> kept;
    // Both inputs are `std::set`s with the same ordering, which is the sorted input
    // `set_intersection` needs.
    std::ranges::set_intersection(stored, active, std::inserter(kept, kept.end()));
    return kept;
}

} // namespace conversation_kanban_collapse

namespace conversation_kanban_column_rows {

namespace {

using Row = ConversationKanbanColumnRow;

Row gapOf(qreal extent)
{
    return Row{.kind = Row::Kind::gap, .gapExtent = extent};
}

// Every card is followed by an entry gap, including the last one of a section.
void appendCard(std::vector<Row>& rows, const ConversationSummary* task)
{
    rows.push_back(Row{.kind = Row::Kind::card, .task = task});
    rows.push_back(gapOf(entryGap));
}

} // namespace

std::vector<ConversationKanbanColumnRow> build(const ConversationKanbanColumnModel& model,
                                               const std::set<QString>& collapsed)
{
    std::vector<Row> rows;
    // Section headers, and with them section collapse, exist only with secondary grouping.
    const bool showsHeaders = model.order() == ConversationKanbanOrderMode::secondaryGrouping;
    const std::vector<const ConversationKanbanSectionData*> sections = model.activeSections();
    for (std::size_t s = 0; s < sections.size(); ++s) {
        const ConversationKanbanSectionData* section = sections[s];
        // The section gap goes between sections, never before the first.
        if (s > 0)
            rows.push_back(gapOf(sectionGap));
        // Without headers a stored section key is ignored, so it can never hide entries the user
        // cannot reopen.
        const bool sectionCollapsed = showsHeaders && collapsed.contains(section->key);
        if (showsHeaders) {
            rows.push_back(Row{.kind = Row::Kind::sectionHeader,
                               .section = section,
                               .isCollapsed = sectionCollapsed});
            rows.push_back(gapOf(entryGap));
        }
        // A collapsed section keeps its header and the gap below it but none of its entries.
        if (sectionCollapsed)
            continue;
        for (std::size_t e = 0; e < section->entries.size(); ++e) {
            const ConversationKanbanSectionEntryData& entry = section->entries[e];
            const auto* group = std::get_if<ConversationKanbanDateGroupEntryData>(&entry);
            // An entry is either a task pointer, which becomes a card, or a day group.
            if (!group) {
                appendCard(rows, std::get<const ConversationSummary*>(entry));
                continue;
            }
            // Day groups collapse by their day key whether or not section headers are shown.
            const bool groupCollapsed = collapsed.contains(group->dayKey);
            rows.push_back(Row{.kind = Row::Kind::dayHeader,
                               .section = section,
                               .dayGroup = group,
                               .isCollapsed = groupCollapsed});
            // The gap is left out only below a collapsed day group that is its section's last
            // entry, so it meets the next section gap or the end directly.
            if (!groupCollapsed || e + 1 < section->entries.size())
                rows.push_back(gapOf(entryGap));
            if (!groupCollapsed) {
                // Each task of an expanded day group becomes a card with its own entry gap.
                for (const ConversationSummary* task : group->conversations)
                    appendCard(rows, task);
            }
        }
    }
    return rows;
}

} // namespace conversation_kanban_column_rows

} // namespace vellora
