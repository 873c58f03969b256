/*
 * Keeps insertion order in a list and fast membership in a hash set; every mutator updates both,
 * so the two always hold the same values.
 */
#include "presentation/screens/workspace_sidebar/quick_action_collapsed_set.h"

namespace vellora {

bool QuickActionCollapsedSet::insert(const QString& value)
{
    if (m_index.contains(value))
        return false;
    m_index.insert(value);
    m_values.append(value);
    return true;
}

bool QuickActionCollapsedSet::remove(const QString& value)
{
    if (!m_index.remove(value))
        return false;
    // The index has already confirmed the value is present, so this linear removal finds it.
    m_values.removeOne(value);
    return true;
}

bool QuickActionCollapsedSet::clear()
{
    if (m_values.isEmpty())
        return false;
    m_values.clear();
    m_index.clear();
    return true;
}

void QuickActionCollapsedSet::assign(const QStringList& values)
{
    clear();
    for (const QString& value : values)
        insert(value);
}

} // namespace vellora
