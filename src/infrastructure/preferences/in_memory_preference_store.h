#pragma once

#include "preference_store.h"

#include <QHash>
#include <QStringList>
#include <QVariant>

namespace vellora {

// A preference store that lives as long as the object: for tests, and for a run that must not
// touch the per-user settings. `setFailing(true)` makes every write report failure.
class InMemoryPreferenceStore final : public PreferenceStore
{
public:
    std::optional<QString> string(const QString& key) const override;
    std::optional<bool> boolean(const QString& key) const override;
    bool setString(const QString& key, const QString& value) override;
    bool setBoolean(const QString& key, bool value) override;
    bool remove(const QString& key) override;
    bool clear() override;
    bool sync() override { return !m_failing; }

    void setFailing(bool failing) { m_failing = failing; }
    bool contains(const QString& key) const { return m_values.contains(key); }
    QStringList keys() const { return m_values.keys(); }

private:
    QHash<QString, QVariant> m_values;
    bool m_failing = false;
};

} // namespace vellora
