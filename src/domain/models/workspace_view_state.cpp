/*
 * Converts the workspace view state to and from JSON and hashes it, from a single search bar up to
 * the whole bundle of per-project states. Each record's toJson writes every one of its fields.
 * Each fromJson reads leniently through the helpers below: a missing member, or one of the wrong
 * type, falls back to a default instead of failing, so a partly damaged saved state still loads.
 * Nested records are read through readRecord. The bundle keeps one project state per scope key in
 * an insertion-ordered WorkspaceProjectStateMap, whose updates return new copies. The hashes cover
 * the same fields that the JSON carries.
 */
#include "domain/models/workspace_view_state.h"

#include "core/utils/json_payload.h"
#include "domain/models/record_hash.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace vellora {
namespace {

using Json = nlohmann::ordered_json;

// --- reading ------------------------------------------------------------------------------------

const Json* memberOf(const Json& object, const char* name)
{
    // Arrays, strings and null have no members, so every reader below returns its default for
    // them.
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

bool readFlag(const Json& object, const char* name, bool fallback = false)
{
    const Json* value = memberOf(object, name);
    // Only a JSON boolean counts; 1, "true" or null give the fallback.
    return value && value->is_boolean() ? value->get<bool>() : fallback;
}

QString readText(const Json& object, const char* name)
{
    const Json* value = memberOf(object, name);
    // A missing member, or a non-string such as 42, reads as an empty text.
    return value && value->is_string() ? textOfJsonString(*value) : QString();
}

// A saved id: none unless a non-empty string.
std::optional<QString> readId(const Json& object, const char* name)
{
    const QString text = readText(object, name);
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Integers count as reals too: a stored 120 is the offset 120.0.
std::optional<double> readReal(const Json& object, const char* name)
{
    const Json* value = memberOf(object, name);
    return value && value->is_number() ? std::optional<double>(value->get<double>()) : std::nullopt;
}

int readInteger(const Json& object, const char* name)
{
    const Json* value = memberOf(object, name);
    // A missing member reads as 0.
    if (!value)
        return 0;
    // Checked first because nlohmann stores parsed non-negative integers as unsigned. Example: 7
    // reads as 7, but 3000000000 exceeds int's maximum and reads as 0.
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        return number <= std::uint64_t(std::numeric_limits<int>::max()) ? int(number) : 0;
    }
    // Reached for negative integers: -1 reads as -1, while -3000000000 falls outside int and reads
    // as 0.
    if (value->is_number_integer()) {
        const auto number = value->get<std::int64_t>();
        return number >= std::numeric_limits<int>::min() &&
                       number <= std::numeric_limits<int>::max()
                   ? int(number)
                   : 0;
    }
    // Fractions such as 2.5, strings and booleans all read as 0.
    return 0;
}

// The strings of an array, in order; other elements are dropped.
QStringList readTextList(const Json& object, const char* name)
{
    QStringList texts;
    const Json* value = memberOf(object, name);
    if (!value || !value->is_array())
        return texts;
    // Example: ["a", 3, null, "b"] reads as ["a", "b"]; a missing member or a non-array gives an
    // empty list.
    for (const Json& element : *value) {
        if (element.is_string())
            texts.append(textOfJsonString(element));
    }
    return texts;
}

// The member when it is an object; records read from nothing keep their defaults.
const Json* readObject(const Json& object, const char* name)
{
    const Json* value = memberOf(object, name);
    return value && value->is_object() ? value : nullptr;
}

template<typename Record>
Record readRecord(const Json& object, const char* name, Record fallback = {})
{
    const Json* value = readObject(object, name);
    // The fallback applies only when the member is missing or is not an object. A present object,
    // even {}, goes through Record::fromJson and gets that reader's own defaults instead.
    return value ? Record::fromJson(*value) : std::move(fallback);
}

// --- writing ------------------------------------------------------------------------------------

Json idJson(const std::optional<QString>& id)
{
    // An absent id is written as null, which readId reads back as none; a present but empty id
    // also reads back as none.
    return id ? jsonString(*id) : Json(nullptr);
}

Json textListJson(const QStringList& texts)
{
    // Always an array, so an empty list is written as [] and not as null.
    Json array = Json::array();
    for (const QString& text : texts)
        array.push_back(jsonString(text));
    return array;
}

// Member names carry the same bytes as string values, lone surrogates included.
std::string memberName(const QString& text)
{
    return jsonString(text).get<std::string>();
}

QString textOfMemberName(const std::string& name)
{
    // The inverse of memberName: the name is wrapped as a JSON string so that textOfJsonString
    // converts it exactly as it converts a value.
    return textOfJsonString(Json(name));
}

} // namespace

// --- WorkspaceSearchViewState -------------------------------------------------------------------

Json WorkspaceSearchViewState::toJson() const
{
    // These member names must match the ones fromJson reads; renaming one on either side makes
    // saved states load that field at its default.
    return Json{{"query", jsonString(query)},
                {"isRegexMode", isRegexMode},
                {"isCaseSensitive", isCaseSensitive},
                {"isWholeWord", isWholeWord}};
}

WorkspaceSearchViewState WorkspaceSearchViewState::fromJson(const Json& json)
{
    // A missing flag reads as false, and a missing query reads as empty.
    return {.query = readText(json, "query"),
            .isRegexMode = readFlag(json, "isRegexMode"),
            .isCaseSensitive = readFlag(json, "isCaseSensitive"),
            .isWholeWord = readFlag(json, "isWholeWord")};
}

// --- WorkspaceQuickSearchViewState --------------------------------------------------------------

Json WorkspaceQuickSearchViewState::toJson() const
{
    return Json{{"isVisible", isVisible},     {"query", jsonString(query)},
                {"isRegexMode", isRegexMode}, {"isCaseSensitive", isCaseSensitive},
                {"isWholeWord", isWholeWord}, {"activeMatchListIndex", activeMatchListIndex}};
}

WorkspaceQuickSearchViewState WorkspaceQuickSearchViewState::fromJson(const Json& json)
{
    // activeMatchListIndex goes through readInteger, so a fractional index or one outside int's
    // range restores as 0.
    return {.isVisible = readFlag(json, "isVisible"),
            .query = readText(json, "query"),
            .isRegexMode = readFlag(json, "isRegexMode"),
            .isCaseSensitive = readFlag(json, "isCaseSensitive"),
            .isWholeWord = readFlag(json, "isWholeWord"),
            .activeMatchListIndex = readInteger(json, "activeMatchListIndex")};
}

// --- WorkspaceSidebarQuickActionModeViewState ---------------------------------------------------

WorkspaceSidebarQuickActionModeViewState
WorkspaceSidebarQuickActionModeViewState::normalModeDefault()
{
    // Priority grouping is on and every other member keeps the struct's default. The sidebar
    // reader uses this when normalQuickActions is missing or is not an object.
    return {.isPriorityGroupingEnabled = true};
}

WorkspaceSidebarQuickActionModeViewState
WorkspaceSidebarQuickActionModeViewState::searchModeDefault()
{
    // Every member keeps the struct's default; the sidebar reader uses this when
    // searchQuickActions is missing or is not an object.
    return {};
}

ConversationStatusFilter WorkspaceSidebarQuickActionModeViewState::statusFilter() const
{
    // An empty selection, or one made only of unknown names, gives all(). Once any name is known,
    // the whole list, unknown names included, goes to selected(). Example: ["bogus"] filters
    // nothing.
    const bool anyKnown =
        std::any_of(selectedStatuses.begin(), selectedStatuses.end(),
                    [](const QString& status) { return DialogStatus::isKnown(status); });
    return anyKnown ? ConversationStatusFilter::selected(selectedStatuses)
                    : ConversationStatusFilter::all();
}

Json WorkspaceSidebarQuickActionModeViewState::toJson() const
{
    return Json{{"selectedStatuses", textListJson(selectedStatuses)},
                {"isStatusGroupingEnabled", isStatusGroupingEnabled},
                {"isPriorityGroupingEnabled", isPriorityGroupingEnabled},
                {"collapsedStatuses", textListJson(collapsedStatuses)},
                {"collapsedDoneDayKeys", textListJson(collapsedDoneDayKeys)}};
}

WorkspaceSidebarQuickActionModeViewState
WorkspaceSidebarQuickActionModeViewState::fromJson(const Json& json)
{
    // A present mode object that lacks isPriorityGroupingEnabled reads it as false, not as the
    // normal-mode default of true.
    return {.selectedStatuses = readTextList(json, "selectedStatuses"),
            .isStatusGroupingEnabled = readFlag(json, "isStatusGroupingEnabled"),
            .isPriorityGroupingEnabled = readFlag(json, "isPriorityGroupingEnabled"),
            .collapsedStatuses = readTextList(json, "collapsedStatuses"),
            .collapsedDoneDayKeys = readTextList(json, "collapsedDoneDayKeys")};
}

// --- WorkspaceSidebarViewState ------------------------------------------------------------------

Json WorkspaceSidebarViewState::toJson() const
{
    return Json{{"conversationListOffset", conversationListOffset},
                {"showConversationPriorityBadges", showConversationPriorityBadges},
                {"normalQuickActions", normalQuickActions.toJson()},
                {"searchQuickActions", searchQuickActions.toJson()}};
}

WorkspaceSidebarViewState WorkspaceSidebarViewState::fromJson(const Json& json)
{
    using Mode = WorkspaceSidebarQuickActionModeViewState;
    // A missing or non-numeric offset restores as 0. Unlike the other flags, priority badges
    // default to true when the member is missing or is not a boolean.
    return {.conversationListOffset = readReal(json, "conversationListOffset").value_or(0),
            .showConversationPriorityBadges =
                readFlag(json, "showConversationPriorityBadges", true),
            .normalQuickActions =
                readRecord<Mode>(json, "normalQuickActions", Mode::normalModeDefault()),
            .searchQuickActions =
                readRecord<Mode>(json, "searchQuickActions", Mode::searchModeDefault())};
}

// --- WorkspacePaneViewState ---------------------------------------------------------------------

Json WorkspacePaneViewState::toJson() const
{
    // Absent ids and an absent height override are written as null, so every key is always
    // present.
    return Json{{"selectedConversationId", idJson(selectedConversationId)},
                {"selectedDialogId", idJson(selectedDialogId)},
                {"isComposerExpanded", isComposerExpanded},
                {"isInputMinimized", isInputMinimized},
                {"composerBodyHeightOverride",
                 composerBodyHeightOverride ? Json(*composerBodyHeightOverride) : Json(nullptr)},
                {"dialogListOffset", dialogListOffset},
                {"expandedPromptDialogIds", textListJson(expandedPromptDialogIds)},
                {"expandedAttachmentDialogIds", textListJson(expandedAttachmentDialogIds)}};
}

WorkspacePaneViewState WorkspacePaneViewState::fromJson(const Json& json)
{
    // A null or non-numeric composerBodyHeightOverride reads as none, so the absent case survives
    // a save and load.
    return {.selectedConversationId = readId(json, "selectedConversationId"),
            .selectedDialogId = readId(json, "selectedDialogId"),
            .isComposerExpanded = readFlag(json, "isComposerExpanded"),
            .isInputMinimized = readFlag(json, "isInputMinimized"),
            .composerBodyHeightOverride = readReal(json, "composerBodyHeightOverride"),
            .dialogListOffset = readReal(json, "dialogListOffset").value_or(0),
            .expandedPromptDialogIds = readTextList(json, "expandedPromptDialogIds"),
            .expandedAttachmentDialogIds = readTextList(json, "expandedAttachmentDialogIds")};
}

// --- WorkspaceProjectViewState ------------------------------------------------------------------

WorkspaceProjectViewState WorkspaceProjectViewState::withPane(WorkspacePaneViewState newPane) const
{
    // Returns a changed copy and leaves the receiver as it was.
    WorkspaceProjectViewState copy = *this;
    copy.pane = std::move(newPane);
    return copy;
}

Json WorkspaceProjectViewState::toJson() const
{
    return Json{{"mobileShowsWorkspace", mobileShowsWorkspace},
                {"mobileShowsWorkspaceBeforeKanban", mobileShowsWorkspaceBeforeKanban},
                {"showKanbanBoard", showKanbanBoard},
                {"search", search.toJson()},
                {"quickSearch", quickSearch.toJson()},
                {"sidebar", sidebar.toJson()},
                {"pane", pane.toJson()}};
}

WorkspaceProjectViewState WorkspaceProjectViewState::fromJson(const Json& json)
{
    // No fallback is passed here, so each nested record that is missing or is not an object comes
    // back default-constructed.
    return {.mobileShowsWorkspace = readFlag(json, "mobileShowsWorkspace"),
            .mobileShowsWorkspaceBeforeKanban = readFlag(json, "mobileShowsWorkspaceBeforeKanban"),
            .showKanbanBoard = readFlag(json, "showKanbanBoard"),
            .search = readRecord<WorkspaceSearchViewState>(json, "search"),
            .quickSearch = readRecord<WorkspaceQuickSearchViewState>(json, "quickSearch"),
            .sidebar = readRecord<WorkspaceSidebarViewState>(json, "sidebar"),
            .pane = readRecord<WorkspacePaneViewState>(json, "pane")};
}

// --- WorkspaceProjectStateMap -------------------------------------------------------------------

std::optional<WorkspaceProjectViewState>
WorkspaceProjectStateMap::value(const QString& scopeKey) const
{
    // Linear search; a key occurs at most once because with() replaces an entry instead of
    // appending a duplicate.
    for (const Entry& entry : m_entries) {
        if (entry.first == scopeKey)
            return entry.second;
    }
    return std::nullopt;
}

WorkspaceProjectStateMap
WorkspaceProjectStateMap::with(const QString& scopeKey,
                               const WorkspaceProjectViewState& state) const
{
    // Works on a copy. An existing key keeps its position and takes the new state; a new key is
    // appended, so entries stay in insertion order.
    WorkspaceProjectStateMap copy = *this;
    const auto found =
        std::find_if(copy.m_entries.begin(), copy.m_entries.end(),
                     [&scopeKey](const Entry& entry) { return entry.first == scopeKey; });
    if (found != copy.m_entries.end())
        found->second = state;
    else
        copy.m_entries.append({scopeKey, state});
    return copy;
}

bool WorkspaceProjectStateMap::operator==(const WorkspaceProjectStateMap& other) const
{
    // Keys are unique, so the same size and every entry found equal in the other is equality.
    return size() == other.size() &&
           std::all_of(m_entries.begin(), m_entries.end(), [&other](const Entry& entry) {
               return other.value(entry.first) == entry.second;
           });
}

// --- WorkspaceViewStateBundle -------------------------------------------------------------------

QString WorkspaceViewStateBundle::scopeKeyOf(const std::optional<QString>& projectId)
{
    // A missing id and an empty id both map to allProjectsScopeKey, so they share one saved state.
    return projectId && !projectId->isEmpty() ? *projectId : allProjectsScopeKey;
}

WorkspaceViewStateBundle
WorkspaceViewStateBundle::copyWith(const WorkspaceViewStateBundleChanges& changes) const
{
    WorkspaceViewStateBundle copy = *this;
    // Each member set in changes replaces the bundle's value; unset members keep their current
    // values.
    if (changes.selectedProjectId)
        copy.selectedProjectId = *changes.selectedProjectId;
    if (changes.previousSelectedProjectId)
        copy.previousSelectedProjectId = *changes.previousSelectedProjectId;
    if (changes.projectStatesByScopeKey)
        copy.projectStatesByScopeKey = *changes.projectStatesByScopeKey;
    return copy;
}

WorkspaceViewStateBundle
WorkspaceViewStateBundle::withProjectState(const std::optional<QString>& projectId,
                                           const WorkspaceProjectViewState& state) const
{
    WorkspaceViewStateBundle copy = *this;
    // The new state replaces any state held for the same scope; e.g. projectId "" and std::nullopt
    // both write to the same entry.
    copy.projectStatesByScopeKey = projectStatesByScopeKey.with(scopeKeyOf(projectId), state);
    return copy;
}

std::optional<WorkspaceProjectViewState>
WorkspaceViewStateBundle::stateForProject(const std::optional<QString>& projectId) const
{
    // None when no state has been stored for that scope.
    return projectStatesByScopeKey.value(scopeKeyOf(projectId));
}

Json WorkspaceViewStateBundle::toJson() const
{
    Json states = Json::object();
    // Scope keys become member names in entry order, and ordered_json keeps that order when
    // written.
    for (const auto& [scopeKey, state] : projectStatesByScopeKey.entries())
        states[memberName(scopeKey)] = state.toJson();
    return Json{{"selectedProjectId", idJson(selectedProjectId)},
                {"previousSelectedProjectId", idJson(previousSelectedProjectId)},
                {"projectStatesByScopeKey", std::move(states)}};
}

WorkspaceViewStateBundle WorkspaceViewStateBundle::fromJson(const Json& json)
{
    // Both ids go through readId, so null, empty or non-string values restore as none.
    WorkspaceViewStateBundle bundle{.selectedProjectId = readId(json, "selectedProjectId"),
                                    .previousSelectedProjectId =
                                        readId(json, "previousSelectedProjectId")};
    if (const Json* states = readObject(json, "projectStatesByScopeKey")) {
        // Members whose value is not an object are skipped; every other member is added through
        // with(), which keeps the map's keys unique.
        for (const auto& [name, state] : states->items()) {
            if (state.is_object())
                bundle.projectStatesByScopeKey = bundle.projectStatesByScopeKey.with(
                    textOfMemberName(name), WorkspaceProjectViewState::fromJson(state));
        }
    }
    return bundle;
}

// --- hashes -------------------------------------------------------------------------------------

size_t qHash(const WorkspaceSearchViewState& state, size_t seed)
{
    // Hashes every field that toJson writes, in the same order, as does each record hash below.
    return record_hash::combine(seed, state.query, state.isRegexMode, state.isCaseSensitive,
                                state.isWholeWord);
}

size_t qHash(const WorkspaceQuickSearchViewState& state, size_t seed)
{
    return record_hash::combine(seed, state.isVisible, state.query, state.isRegexMode,
                                state.isCaseSensitive, state.isWholeWord,
                                state.activeMatchListIndex);
}

size_t qHash(const WorkspaceSidebarQuickActionModeViewState& state, size_t seed)
{
    return record_hash::combine(seed, state.selectedStatuses, state.isStatusGroupingEnabled,
                                state.isPriorityGroupingEnabled, state.collapsedStatuses,
                                state.collapsedDoneDayKeys);
}

size_t qHash(const WorkspaceSidebarViewState& state, size_t seed)
{
    return record_hash::combine(seed, state.conversationListOffset,
                                state.showConversationPriorityBadges, state.normalQuickActions,
                                state.searchQuickActions);
}

size_t qHash(const WorkspacePaneViewState& state, size_t seed)
{
    return record_hash::combine(seed, state.selectedConversationId, state.selectedDialogId,
                                state.isComposerExpanded, state.isInputMinimized,
                                state.composerBodyHeightOverride, state.dialogListOffset,
                                state.expandedPromptDialogIds, state.expandedAttachmentDialogIds);
}

size_t qHash(const WorkspaceProjectViewState& state, size_t seed)
{
    return record_hash::combine(seed, state.mobileShowsWorkspace,
                                state.mobileShowsWorkspaceBeforeKanban, state.showKanbanBoard,
                                state.search, state.quickSearch, state.sidebar, state.pane);
}

size_t qHash(const WorkspaceProjectStateMap& states, size_t seed)
{
    // A sum of the entries' hashes does not depend on their order, as equality does not.
    size_t sum = 0;
    // Unsigned addition wraps on overflow, so the sum is defined for any number of entries and
    // still does not depend on their order.
    for (const auto& [scopeKey, state] : states.entries())
        sum += record_hash::combine(0, scopeKey, state);
    // The seed is applied only after summing, so each entry's hash stays independent of it.
    return record_hash::combine(seed, sum);
}

size_t qHash(const WorkspaceViewStateBundle& bundle, size_t seed)
{
    return record_hash::combine(seed, bundle.selectedProjectId, bundle.previousSelectedProjectId,
                                bundle.projectStatesByScopeKey);
}

} // namespace vellora
