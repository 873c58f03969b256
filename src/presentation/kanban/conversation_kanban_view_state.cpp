/*
 * Holds the kanban view's saved state as an immutable value and converts it to and from JSON text.
 * Every constructor runs `normalized`, so a state never holds non-finite or non-positive offsets,
 * empty layout maps, or unsorted or duplicate collapsed ids. `copyWith` and the `with*` helpers
 * build a new state through that same constructor. Reading is lenient: a missing or mistyped
 * member falls back to its default, and `fromJsonText` gives none only when the text is not a
 * decodable JSON object.
 */
#include "presentation/kanban/conversation_kanban_view_state.h"

#include "core/dialog_status.h"
#include "core/utils/json_payload.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace vellora {

// Named, not anonymous: batched compilation shares one scope between several sources.
namespace kanban_view_state_json {

using Json = nlohmann::ordered_json;
using State = ConversationKanbanViewState;

bool isKeptOffset(double offset)
{
    // Zero is what an absent offset reads as, so it is not stored. NaN, infinities and negatives
    // are dropped too: -5 and 0 go, 12.5 stays.
    return std::isfinite(offset) && offset > 0;
}

template<typename Inner>
void dropEmptyLayouts(std::map<QString, Inner>& byLayout)
{
    // Works for both per-layout maps, since each inner type has `empty()`.
    std::erase_if(byLayout, [](const auto& entry) { return entry.second.empty(); });
}

QStringList sortedUnique(const QStringList& ids)
{
    // `std::set` sorts by `QString`'s `operator<` and drops repeats, so ["b", "a", "b"] becomes
    // ["a", "b"].
    const std::set<QString> unique(ids.begin(), ids.end());
    return QStringList(unique.begin(), unique.end());
}

// Establishes the value's invariants on whatever it was given.
State::Fields normalized(State::Fields fields)
{
    // Offsets are dropped before empty layouts, so a layout whose every column offset was 0
    // disappears entirely.
    std::erase_if(fields.horizontalScrollOffsetsByLayout,
                  [](const auto& entry) { return !isKeptOffset(entry.second); });
    for (auto& [layout, columns] : fields.columnScrollOffsetsByLayout)
        std::erase_if(columns, [](const auto& entry) { return !isKeptOffset(entry.second); });
    dropEmptyLayouts(fields.columnScrollOffsetsByLayout);
    // Collapsed ids are sorted and deduplicated first, and then columns left with no ids are
    // removed, so two equal sets of ids always compare equal.
    for (auto& [layout, columns] : fields.collapsedGroupIdsByLayout) {
        for (auto& [column, ids] : columns)
            ids = sortedUnique(ids);
        std::erase_if(columns, [](const auto& entry) { return entry.second.isEmpty(); });
    }
    dropEmptyLayouts(fields.collapsedGroupIdsByLayout);
    return fields;
}

// --- reading ------------------------------------------------------------------------------------

const Json* memberOf(const Json& object, const char* name)
{
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

QString stringMember(const Json& object, const char* name)
{
    const Json* value = memberOf(object, name);
    // A missing or non-string member reads as an empty string.
    return value && value->is_string() ? textOfJsonString(*value) : QString();
}

// Names that are not known statuses are dropped, and the rest come back in the order of
// `DialogStatus::all()`, not the stored order. A missing array, or one with no known status, means
// all statuses.
ConversationStatusFilter readStatuses(const Json* value)
{
    if (!value || !value->is_array())
        return ConversationStatusFilter::all();
    QStringList named;
    for (const Json& element : *value) {
        if (element.is_string())
            named.append(textOfJsonString(element));
    }
    QStringList known;
    for (const QString& status : DialogStatus::all()) {
        if (named.contains(status))
            known.append(status);
    }
    return known.isEmpty() ? ConversationStatusFilter::all()
                           : ConversationStatusFilter::selected(known);
}

std::optional<QString> readSelectedId(const Json* value)
{
    if (!value || !value->is_string())
        return std::nullopt;
    QString id = textOfJsonString(*value);
    // An id that is empty or only whitespace counts as no selection; any other id is kept
    // untrimmed.
    if (id.trimmed().isEmpty())
        return std::nullopt;
    return id;
}

// Integers count as reals: a stored 120 is the offset 120.0.
std::map<QString, double> readOffsets(const Json* value)
{
    std::map<QString, double> offsets;
    if (!value || !value->is_object())
        return offsets;
    for (const auto& [key, number] : value->items()) {
        // Non-numbers are skipped, including booleans, which nlohmann does not treat as numbers.
        if (!number.is_number())
            continue;
        if (const double offset = number.get<double>(); isKeptOffset(offset))
            offsets[QString::fromStdString(key)] = offset;
    }
    return offsets;
}

State::ColumnOffsets readColumnOffsets(const Json* value)
{
    State::ColumnOffsets byLayout;
    if (!value || !value->is_object())
        return byLayout;
    for (const auto& [layout, columns] : value->items()) {
        // A layout whose offsets were all dropped is left out rather than kept empty.
        if (auto offsets = readOffsets(&columns); !offsets.empty())
            byLayout[QString::fromStdString(layout)] = std::move(offsets);
    }
    return byLayout;
}

State::CollapsedGroups readCollapsedGroups(const Json* value)
{
    State::CollapsedGroups byLayout;
    if (!value || !value->is_object())
        return byLayout;
    for (const auto& [layout, columns] : value->items()) {
        // A layout that is not an object, or a column whose ids are not an array, is skipped
        // without failing the whole read.
        if (!columns.is_object())
            continue;
        std::map<QString, QStringList> byColumn;
        for (const auto& [column, ids] : columns.items()) {
            if (!ids.is_array())
                continue;
            QStringList texts;
            for (const Json& id : ids) {
                if (id.is_string())
                    texts.append(textOfJsonString(id));
            }
            if (!texts.isEmpty())
                byColumn[QString::fromStdString(column)] = sortedUnique(texts);
        }
        if (!byColumn.empty())
            byLayout[QString::fromStdString(layout)] = std::move(byColumn);
    }
    return byLayout;
}

State fromJsonObject(const Json& object)
{
    // The constructor normalizes again, so the state keeps its rules even if a reader lets
    // something through.
    return State(State::Fields{
        .groupingMode = groupingModeFromStorageName(stringMember(object, "groupingMode")),
        .orderMode = orderModeFromStorageName(stringMember(object, "orderMode")),
        .statusFilter = readStatuses(memberOf(object, "statuses")),
        .query = stringMember(object, "query"),
        .lastSelectedConversationId =
            readSelectedId(memberOf(object, "lastSelectedConversationId")),
        .horizontalScrollOffsetsByLayout =
            readOffsets(memberOf(object, "horizontalScrollOffsetsByLayout")),
        .columnScrollOffsetsByLayout =
            readColumnOffsets(memberOf(object, "columnScrollOffsetsByLayout")),
        .collapsedGroupIdsByLayout =
            readCollapsedGroups(memberOf(object, "collapsedGroupIdsByLayout")),
    });
}

// --- writing ------------------------------------------------------------------------------------

std::string keyOf(const QString& text)
{
    // Keys are written as UTF-8.
    return text.toStdString();
}

Json offsetsJson(const std::map<QString, double>& offsets)
{
    Json object = Json::object();
    for (const auto& [key, offset] : offsets)
        object[keyOf(key)] = offset;
    return object;
}

} // namespace kanban_view_state_json

namespace kjson = kanban_view_state_json;

QString storageNameOf(ConversationKanbanGroupingMode mode)
{
    // Any mode other than priority is stored as "status".
    return mode == ConversationKanbanGroupingMode::priority ? QStringLiteral("priority")
                                                            : QStringLiteral("status");
}

QString storageNameOf(ConversationKanbanOrderMode mode)
{
    return mode == ConversationKanbanOrderMode::secondaryGrouping
               ? QStringLiteral("secondaryGrouping")
               : QStringLiteral("recentActivity");
}

ConversationKanbanGroupingMode groupingModeFromStorageName(const QString& name)
{
    // Any unknown or empty name reads as status grouping.
    return name == storageNameOf(ConversationKanbanGroupingMode::priority)
               ? ConversationKanbanGroupingMode::priority
               : ConversationKanbanGroupingMode::status;
}

ConversationKanbanOrderMode orderModeFromStorageName(const QString& name)
{
    // "priority" is what older versions stored for sections by priority.
    if (name == QStringLiteral("priority") ||
        name == storageNameOf(ConversationKanbanOrderMode::secondaryGrouping))
        return ConversationKanbanOrderMode::secondaryGrouping;
    // Unknown or empty names read as recent-activity order.
    return ConversationKanbanOrderMode::recentActivity;
}

ConversationKanbanViewState::ConversationKanbanViewState()
    : ConversationKanbanViewState(Fields{})
{}

ConversationKanbanViewState::ConversationKanbanViewState(Fields fields)
    : m_fields(kjson::normalized(std::move(fields)))
{}

QString ConversationKanbanViewState::layoutKeyFor(ConversationKanbanGroupingMode grouping,
                                                  ConversationKanbanOrderMode order)
{
    // For example, status grouping with recent-activity order gives "status:recentActivity".
    return storageNameOf(grouping) + u':' + storageNameOf(order);
}

QString ConversationKanbanViewState::currentLayoutKey() const
{
    return layoutKeyFor(m_fields.groupingMode, m_fields.orderMode);
}

double ConversationKanbanViewState::currentHorizontalScrollOffset() const
{
    const auto found = m_fields.horizontalScrollOffsetsByLayout.find(currentLayoutKey());
    // An absent entry reads as 0, which is also the value normalization refuses to store.
    return found == m_fields.horizontalScrollOffsetsByLayout.end() ? 0 : found->second;
}

double ConversationKanbanViewState::currentColumnScrollOffset(const QString& columnKey) const
{
    const auto layout = m_fields.columnScrollOffsetsByLayout.find(currentLayoutKey());
    if (layout == m_fields.columnScrollOffsetsByLayout.end())
        return 0;
    const auto column = layout->second.find(columnKey);
    return column == layout->second.end() ? 0 : column->second;
}

QStringList ConversationKanbanViewState::currentCollapsedGroupIds(const QString& columnKey) const
{
    const auto layout = m_fields.collapsedGroupIdsByLayout.find(currentLayoutKey());
    if (layout == m_fields.collapsedGroupIdsByLayout.end())
        return {};
    const auto column = layout->second.find(columnKey);
    return column == layout->second.end() ? QStringList() : column->second;
}

ConversationKanbanViewState ConversationKanbanViewState::copyWith(const Changes& changes) const
{
    // Each change left unset keeps the current field. The rebuilt state is normalized again, so
    // changed maps follow the same rules.
    Fields fields = m_fields;
    if (changes.groupingMode)
        fields.groupingMode = *changes.groupingMode;
    if (changes.orderMode)
        fields.orderMode = *changes.orderMode;
    if (changes.statusFilter)
        fields.statusFilter = *changes.statusFilter;
    if (changes.query)
        fields.query = *changes.query;
    if (changes.lastSelectedConversationId)
        fields.lastSelectedConversationId = *changes.lastSelectedConversationId;
    if (changes.horizontalScrollOffsetsByLayout)
        fields.horizontalScrollOffsetsByLayout = *changes.horizontalScrollOffsetsByLayout;
    if (changes.columnScrollOffsetsByLayout)
        fields.columnScrollOffsetsByLayout = *changes.columnScrollOffsetsByLayout;
    if (changes.collapsedGroupIdsByLayout)
        fields.collapsedGroupIdsByLayout = *changes.collapsedGroupIdsByLayout;
    return ConversationKanbanViewState(std::move(fields));
}

ConversationKanbanViewState
ConversationKanbanViewState::withCurrentHorizontalScrollOffset(double offset) const
{
    LayoutOffsets offsets = m_fields.horizontalScrollOffsetsByLayout;
    // Setting 0 or a negative offset erases the layout's entry once the new state is normalized,
    // which resets the scroll.
    offsets[currentLayoutKey()] = offset;
    return copyWith({.horizontalScrollOffsetsByLayout = std::move(offsets)});
}

ConversationKanbanViewState
ConversationKanbanViewState::withCurrentColumnScrollOffset(const QString& columnKey,
                                                           double offset) const
{
    ColumnOffsets offsets = m_fields.columnScrollOffsetsByLayout;
    offsets[currentLayoutKey()][columnKey] = offset;
    return copyWith({.columnScrollOffsetsByLayout = std::move(offsets)});
}

ConversationKanbanViewState
ConversationKanbanViewState::withCurrentCollapsedGroupIds(const QString& columnKey,
                                                          const std::set<QString>& ids) const
{
    CollapsedGroups groups = m_fields.collapsedGroupIdsByLayout;
    // An empty set of ids removes the column's entry, and the layout's entry too if no other
    // column is left.
    groups[currentLayoutKey()][columnKey] = QStringList(ids.begin(), ids.end());
    return copyWith({.collapsedGroupIdsByLayout = std::move(groups)});
}

QString ConversationKanbanViewState::toJsonText() const
{
    kjson::Json statuses = kjson::Json::array();
    for (const QString& status : m_fields.statusFilter.statuses())
        statuses.push_back(jsonString(status));
    kjson::Json columnOffsets = kjson::Json::object();
    for (const auto& [layout, columns] : m_fields.columnScrollOffsetsByLayout)
        columnOffsets[kjson::keyOf(layout)] = kjson::offsetsJson(columns);
    kjson::Json collapsed = kjson::Json::object();
    for (const auto& [layout, columns] : m_fields.collapsedGroupIdsByLayout) {
        kjson::Json byColumn = kjson::Json::object();
        for (const auto& [column, ids] : columns) {
            kjson::Json list = kjson::Json::array();
            for (const QString& id : ids)
                list.push_back(jsonString(id));
            byColumn[kjson::keyOf(column)] = std::move(list);
        }
        collapsed[kjson::keyOf(layout)] = std::move(byColumn);
    }
    // Ordered JSON writes members in the order they are set here, while the map members come out
    // in sorted key order.
    kjson::Json object = kjson::Json::object();
    object["groupingMode"] = jsonString(storageNameOf(m_fields.groupingMode));
    object["orderMode"] = jsonString(storageNameOf(m_fields.orderMode));
    object["statuses"] = std::move(statuses);
    object["query"] = jsonString(m_fields.query);
    // No selection is written as JSON null, which `readSelectedId` reads back as none.
    object["lastSelectedConversationId"] = m_fields.lastSelectedConversationId
                                               ? jsonString(*m_fields.lastSelectedConversationId)
                                               : kjson::Json(nullptr);
    object["horizontalScrollOffsetsByLayout"] =
        kjson::offsetsJson(m_fields.horizontalScrollOffsetsByLayout);
    object["columnScrollOffsetsByLayout"] = std::move(columnOffsets);
    object["collapsedGroupIdsByLayout"] = std::move(collapsed);
    return encodeJson(object);
}

std::optional<ConversationKanbanViewState>
ConversationKanbanViewState::fromJsonText(const QString& text)
{
    // Any decoding exception gives none, which the preferences store turns into its fallback
    // state.
    try {
        const kjson::Json value =
            decodeJsonValue(text, QStringLiteral("workspace.kanbanViewState"));
        if (!value.is_object())
            return std::nullopt;
        return kjson::fromJsonObject(value);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Compares field by field. Because both states are normalized, equal content always compares
// equal.
bool ConversationKanbanViewState::operator==(const ConversationKanbanViewState& other) const
{
    const Fields& a = m_fields;
    const Fields& b = other.m_fields;
    return a.groupingMode == b.groupingMode && a.orderMode == b.orderMode &&
           a.statusFilter == b.statusFilter && a.query == b.query &&
           a.lastSelectedConversationId == b.lastSelectedConversationId &&
           a.horizontalScrollOffsetsByLayout == b.horizontalScrollOffsetsByLayout &&
           a.columnScrollOffsetsByLayout == b.columnScrollOffsetsByLayout &&
           a.collapsedGroupIdsByLayout == b.collapsedGroupIdsByLayout;
}

} // namespace vellora
