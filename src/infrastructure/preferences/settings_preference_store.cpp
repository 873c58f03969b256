#include "settings_preference_store.h"

namespace vellora {

namespace {

// Strings and booleans share one INI value space; a prefix keeps them apart.
const QString kStringPrefix = QStringLiteral("s:");
const QString kTrueText = QStringLiteral("b:true");
const QString kFalseText = QStringLiteral("b:false");

} // namespace

SettingsPreferenceStore::SettingsPreferenceStore(const QString& iniFilePath)
    : m_settings(iniFilePath, QSettings::IniFormat)
{}

std::optional<QString> SettingsPreferenceStore::string(const QString& key) const
{
    const QString stored = m_settings.value(key).toString();
    if (!stored.startsWith(kStringPrefix))
        return std::nullopt;
    return stored.mid(kStringPrefix.size());
}

std::optional<bool> SettingsPreferenceStore::boolean(const QString& key) const
{
    const QString stored = m_settings.value(key).toString();
    if (stored == kTrueText)
        return true;
    if (stored == kFalseText)
        return false;
    return std::nullopt;
}

bool SettingsPreferenceStore::setString(const QString& key, const QString& value)
{
    return store(key, QString(kStringPrefix + value));
}

bool SettingsPreferenceStore::setBoolean(const QString& key, bool value)
{
    return store(key, value ? kTrueText : kFalseText);
}

bool SettingsPreferenceStore::remove(const QString& key)
{
    if (!m_settings.contains(key))
        return m_settings.status() == QSettings::NoError;
    m_settings.remove(key);
    return sync();
}

bool SettingsPreferenceStore::clear()
{
    m_settings.clear();
    return sync();
}

bool SettingsPreferenceStore::store(const QString& key, const QString& stored)
{
    // Writing the file (and waiting for the disk) for a value it already holds is what start-up
    // would otherwise do for every restored setting.
    if (m_settings.contains(key) && m_settings.value(key).toString() == stored)
        return m_settings.status() == QSettings::NoError;
    m_settings.setValue(key, stored);
    return sync();
}

bool SettingsPreferenceStore::sync()
{
    m_settings.sync();
    return m_settings.status() == QSettings::NoError;
}

} // namespace vellora
