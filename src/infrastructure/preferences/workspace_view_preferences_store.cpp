/*
 * Keeps the workspace view state as one JSON string in the preference store, under a key derived
 * from a key namespace. Reads turn a missing or damaged value into the empty bundle, while a write
 * the store refuses throws.
 */
#include "infrastructure/preferences/workspace_view_preferences_store.h"

#include "build_config.h"
#include "core/utils/json_payload.h"
#include "infrastructure/preferences/preference_store.h"

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace vellora {

// Delegates with the namespace compiled into the build.
SharedPreferencesWorkspaceViewPreferencesStore::SharedPreferencesWorkspaceViewPreferencesStore(
    PreferenceStore& preferences)
    : SharedPreferencesWorkspaceViewPreferencesStore(preferences,
                                                     QString::fromUtf8(build::keyNamespace))
{}

SharedPreferencesWorkspaceViewPreferencesStore::SharedPreferencesWorkspaceViewPreferencesStore(
    PreferenceStore& preferences, const QString& keyNamespace)
    : m_preferences(preferences)
    , m_storageKey(storageKeyForNamespace(keyNamespace))
{}

QString
SharedPreferencesWorkspaceViewPreferencesStore::storageKeyForNamespace(const QString& keyNamespace)
{
    const QString trimmed = keyNamespace.trimmed();
    // For example, " beta " trims to "beta", which becomes "YmV0YQ==" and the key
    // "workspace.viewState.YmV0YQ==". URL-safe Base64 never yields '/', so the namespace cannot
    // add settings groups.
    const QString suffix =
        trimmed.isEmpty()
            ? u"default"_s
            : QString::fromLatin1(trimmed.toUtf8().toBase64(QByteArray::Base64UrlEncoding));
    return u"workspace.viewState."_s + suffix;
}

WorkspaceViewStateBundle SharedPreferencesWorkspaceViewPreferencesStore::read()
{
    const std::optional<QString> stored = m_preferences.string(m_storageKey);
    // An empty stored string is treated the same as no value.
    if (!stored || stored->isEmpty())
        return {};
    try {
        // A JSON decode failure and a fromJson failure both land in the catch below, provided they
        // derive from std::exception.
        return WorkspaceViewStateBundle::fromJson(
            decodeJsonObject(*stored, u"workspace view state"_s));
    } catch (const std::exception&) {
        // A damaged value costs the saved view state and nothing else.
        return {};
    }
}

void SharedPreferencesWorkspaceViewPreferencesStore::write(const WorkspaceViewStateBundle& bundle)
{
    // setString reporting false is the only failure that is turned into the exception.
    if (!m_preferences.setString(m_storageKey, encodeJson(bundle.toJson())))
        throw WorkspaceViewStateWriteError("Could not save the workspace view state.");
}

} // namespace vellora
