/*
 * Keeps the reminder state as one JSON string in the preference store, under a key made of a fixed
 * prefix and the encoded suffix. read parses the entry leniently: unreadable or mistyped content
 * yields the empty state instead of an error. write serializes both fields, with null for absent
 * ones, and syncs the preferences, and it throws when either step is refused.
 */
#include "update_notification_store.h"

#include "infrastructure/preferences/preference_store.h"

#include <QDateTime>

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace vellora {

SharedPreferencesUpdateNotificationStore::SharedPreferencesUpdateNotificationStore(
    QString keySuffix, PreferenceStore& preferences)
    : m_keySuffix(std::move(keySuffix))
    , m_preferences(preferences)
{}

QString SharedPreferencesUpdateNotificationStore::keySuffixFor(const QString& libraryRoot,
                                                               const QString& feed,
                                                               const QString& runningVersion)
{
    return encodePreferenceKeyPart(libraryRoot) + u'|' + encodePreferenceKeyPart(feed) + u'|' +
           encodePreferenceKeyPart(runningVersion);
}

QString SharedPreferencesUpdateNotificationStore::key() const
{
    return QStringLiteral("updateNotifications.") + m_keySuffix;
}

UpdateNotificationState SharedPreferencesUpdateNotificationStore::read()
{
    const std::optional<QString> stored = m_preferences.string(key());
    if (!stored)
        return {};
    // The parse runs without exceptions: malformed text gives a discarded value, which reads as
    // the empty state.
    const auto document = nlohmann::ordered_json::parse(stored->toStdString(), nullptr, false);
    if (document.is_discarded() || !document.is_object())
        return {};
    const auto textOrNull = [&document](const char* name) {
        const auto found = document.find(name);
        return found == document.end() || found->is_null() || found->is_string();
    };
    // A field of any type other than string or null rejects the whole entry, not just that field.
    if (!textOrNull("postponedVersion") || !textOrNull("postponedUntil"))
        return {};

    UpdateNotificationState state;
    const auto version = document.find("postponedVersion");
    if (version != document.end() && version->is_string())
        state.postponedVersion = QString::fromStdString(version->get<std::string>());
    const auto until = document.find("postponedUntil");
    if (until != document.end() && until->is_string()) {
        // The time is read as ISO 8601 with milliseconds. An invalid time leaves the version set
        // with no end time, and the controller treats such a version as not postponed.
        const QDateTime time = QDateTime::fromString(
            QString::fromStdString(until->get<std::string>()), Qt::ISODateWithMs);
        if (time.isValid())
            state.postponedUntilMs = time.toMSecsSinceEpoch();
    }
    return state;
}

void SharedPreferencesUpdateNotificationStore::write(const UpdateNotificationState& state)
{
    nlohmann::ordered_json document = nlohmann::ordered_json::object();
    document["postponedVersion"] =
        state.postponedVersion ? nlohmann::ordered_json(state.postponedVersion->toStdString())
                               : nlohmann::ordered_json(nullptr);
    document["postponedUntil"] = state.postponedUntilMs
                                     ? nlohmann::ordered_json(QDateTime::fromMSecsSinceEpoch(
                                                                  *state.postponedUntilMs, Qt::UTC)
                                                                  .toString(Qt::ISODateWithMs)
                                                                  .toStdString())
                                     : nlohmann::ordered_json(nullptr);
    // Either a refused set or a failed sync throws; the controller catches this and logs it.
    if (!m_preferences.setString(key(), QString::fromStdString(document.dump())) ||
        !m_preferences.sync())
        throw std::runtime_error("Could not save update reminder preferences.");
}

} // namespace vellora
