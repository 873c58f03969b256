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
    m_settings.setValue(key, QString(kStringPrefix + value));
    return sync();
}

bool SettingsPreferenceStore::setBoolean(const QString& key, bool value)
{
    m_settings.setValue(key, value ? kTrueText : kFalseText);
    return sync();
}

bool SettingsPreferenceStore::remove(const QString& key)
{
    m_settings.remove(key);
    return sync();
}

bool SettingsPreferenceStore::sync()
{
    m_settings.sync();
    return m_settings.status() == QSettings::NoError;
}

} // namespace vellora
