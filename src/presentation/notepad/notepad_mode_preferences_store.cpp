/*
 * Maps notepad mode's open tabs and task bar placement onto a string preference store. The tabs go
 * as one JSON object, an array of ids plus an active id or null, under the key given at
 * construction; the placement goes by its storage name under a fixed key. Reading the tabs
 * forgives damage: a missing, empty or undecodable record, or one without an id array, yields
 * nothing. Writes the preference store refuses throw NotepadModePreferencesWriteError.
 */
#include "presentation/notepad/notepad_mode_preferences_store.h"

#include "core/utils/json_payload.h"
#include "infrastructure/preferences/preference_store.h"

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

const auto conversationIdsMember = "conversationIds";
const auto activeConversationIdMember = "activeConversationId";

// Accepts only an object with an array under conversationIds. A missing or null active id leaves
// none, but a present non-string one rejects the whole record:
// {"conversationIds":["a"],"activeConversationId":5} gives nothing.
std::optional<NotepadOpenTabsPreferences> openTabsFromJson(const nlohmann::ordered_json& json)
{
    if (!json.is_object())
        return std::nullopt;
    const auto ids = json.find(conversationIdsMember);
    if (ids == json.end() || !ids->is_array())
        return std::nullopt;
    NotepadOpenTabsPreferences tabs;
    for (const nlohmann::ordered_json& id : *ids) {
        // One odd element costs that element, not the record.
        if (id.is_string())
            tabs.conversationIds.append(textOfJsonString(id));
    }
    // The active id is not checked against the id list, so the result can name an active tab that
    // is not among its ids.
    if (const auto active = json.find(activeConversationIdMember);
        active != json.end() && !active->is_null()) {
        if (!active->is_string())
            return std::nullopt;
        tabs.activeConversationId = textOfJsonString(*active);
    }
    return tabs;
}

} // namespace

SharedPreferencesNotepadModePreferencesStore::SharedPreferencesNotepadModePreferencesStore(
    PreferenceStore& preferences, QString openTabsKey)
    : m_preferences(preferences)
    , m_openTabsKey(std::move(openTabsKey))
{}

QString SharedPreferencesNotepadModePreferencesStore::openTabsStorageKeyForNamespace(
    const QString& keyNamespace)
{
    // trimmed() only decides the blank case; a non-blank namespace is encoded with its surrounding
    // spaces, so " a" and "a" give different keys.
    const QString suffix =
        keyNamespace.trimmed().isEmpty()
            ? u"default"_s
            : QString::fromLatin1(keyNamespace.toUtf8().toBase64(QByteArray::Base64UrlEncoding));
    return u"workspace.notepad.openTabs."_s + suffix;
}

std::optional<NotepadOpenTabsPreferences>
SharedPreferencesNotepadModePreferencesStore::readOpenTabs()
{
    try {
        // An absent value and an empty string both count as no record and never reach the JSON
        // decoder.
        const std::optional<QString> stored = m_preferences.string(m_openTabsKey);
        if (!stored || stored->isEmpty())
            return std::nullopt;
        // Any std::exception from the read or the decode lands in the catch below and becomes no
        // record.
        return openTabsFromJson(decodeJsonValue(*stored, u"notepad open tabs"_s));
    } catch (const std::exception&) {
        // A damaged record costs the saved tabs and nothing else.
        return std::nullopt;
    }
}

void SharedPreferencesNotepadModePreferencesStore::writeOpenTabs(
    const NotepadOpenTabsPreferences& tabs)
{
    nlohmann::ordered_json ids = nlohmann::ordered_json::array();
    for (const QString& id : tabs.conversationIds)
        ids.push_back(jsonString(id));
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json[conversationIdsMember] = std::move(ids);
    // A missing active tab is written as JSON null, which openTabsFromJson reads back as none, so
    // a write followed by a read gives the same record.
    json[activeConversationIdMember] =
        tabs.activeConversationId ? jsonString(*tabs.activeConversationId) : nullptr;
    if (!m_preferences.setString(m_openTabsKey, encodeJson(json)))
        throw NotepadModePreferencesWriteError("Could not save the open notepad tabs.");
}

std::optional<NotepadTaskBarPlacement>
SharedPreferencesNotepadModePreferencesStore::readTaskBarPlacement()
{
    const std::optional<QString> stored = m_preferences.string(taskBarPlacementKey);
    // An absent entry and an unknown stored name both give nothing.
    return stored ? notepadTaskBarPlacementFromName(*stored) : std::nullopt;
}

void SharedPreferencesNotepadModePreferencesStore::writeTaskBarPlacement(
    NotepadTaskBarPlacement placement)
{
    if (!m_preferences.setString(taskBarPlacementKey, toStorageName(placement)))
        throw NotepadModePreferencesWriteError("Could not save the notepad task bar placement.");
}

} // namespace vellora
