#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace vellora {

// A set of texts (statuses or day keys) that remembers the order they were added in, as the
// collapsed groups are saved in that order. Lookups are by hash, so a list with many collapsed
// days asks cheaply per group.
class QuickActionCollapsedSet
{
public:
    bool contains(const QString& value) const { return m_index.contains(value); }
    bool isEmpty() const { return m_values.isEmpty(); }
    qsizetype size() const { return m_values.size(); }
    // In the order they were added.
    const QStringList& values() const { return m_values; }
    const QSet<QString>& asSet() const { return m_index; }

    // True when the value was not there.
    bool insert(const QString& value);
    // True when the value was there.
    bool remove(const QString& value);
    // True when the set was not empty.
    bool clear();
    // Empties the set and adds the values in order, duplicates once.
    void assign(const QStringList& values);

    bool operator==(const QuickActionCollapsedSet& other) const
    {
        return m_values == other.m_values;
    }

private:
    QStringList m_values;
    QSet<QString> m_index;
};

} // namespace vellora
