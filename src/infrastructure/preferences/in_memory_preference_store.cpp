/*
 * Keeps preferences in a QHash of QVariant. A read returns a value only when it was stored with
 * the matching type, and setFailing makes every write, remove, clear and sync report failure while
 * leaving the map unchanged.
 */
#include "in_memory_preference_store.h"

namespace vellora {

std::optional<QString> InMemoryPreferenceStore::string(const QString& key) const
{
    const auto it = m_values.constFind(key);
    // A type check, not a conversion: after setBoolean("k", true), string("k") gives none rather
    // than "true".
    if (it == m_values.cend() || it->typeId() != QMetaType::QString)
        return std::nullopt;
    return it->toString();
}

std::optional<bool> InMemoryPreferenceStore::boolean(const QString& key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend() || it->typeId() != QMetaType::Bool)
        return std::nullopt;
    return it->toBool();
}

bool InMemoryPreferenceStore::setString(const QString& key, const QString& value)
{
    // Checked before any change, so a failing store keeps its earlier values.
    if (m_failing)
        return false;
    m_values.insert(key, value);
    return true;
}

bool InMemoryPreferenceStore::setBoolean(const QString& key, bool value)
{
    if (m_failing)
        return false;
    m_values.insert(key, value);
    return true;
}

bool InMemoryPreferenceStore::remove(const QString& key)
{
    if (m_failing)
        return false;
    m_values.remove(key);
    return true;
}

bool InMemoryPreferenceStore::clear()
{
    if (m_failing)
        return false;
    m_values.clear();
    return true;
}

} // namespace vellora
