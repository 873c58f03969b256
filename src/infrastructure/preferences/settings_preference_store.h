#pragma once

#include "preference_store.h"

#include <QSettings>

namespace vellora {

// The program's preference store: an INI file (QSettings) at a path the caller chooses, normally
// in the per-user application-support folder. Booleans are stored as "true"/"false" and read
// back only from those texts, so a string never reads as a boolean by accident.
class SettingsPreferenceStore final : public PreferenceStore
{
public:
    explicit SettingsPreferenceStore(const QString& iniFilePath);

    std::optional<QString> string(const QString& key) const override;
    std::optional<bool> boolean(const QString& key) const override;
    bool setString(const QString& key, const QString& value) override;
    bool setBoolean(const QString& key, bool value) override;
    bool remove(const QString& key) override;
    bool clear() override;
    bool sync() override;

private:
    // Sets and syncs, unless the key already holds exactly that value.
    bool store(const QString& key, const QString& stored);

    mutable QSettings m_settings;
};

} // namespace vellora
