#pragma once

#include <QHashFunctions>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <optional>

namespace vellora {

// An immutable, never empty selection of the known statuses, kept in canonical order.
class ConversationStatusFilter
{
public:
    static ConversationStatusFilter all();
    // The known statuses among the texts, in canonical order; others and duplicates vanish.
    // Throws std::invalid_argument "At least one conversation status must be selected." when
    // no known status remains.
    static ConversationStatusFilter selected(const QSet<QString>& statuses);
    static ConversationStatusFilter selected(const QStringList& statuses);

    const QStringList& statuses() const { return m_statuses; }
    bool isSelected(const QString& status) const;
    bool areAllSelected() const;
    bool isFiltering() const { return !areAllSelected(); }
    std::optional<QString> singleSelectedStatus() const;
    bool selectsExactly(const QStringList& statuses) const;

    // Switches one status; the only selected status and other statuses leave the filter as is.
    ConversationStatusFilter toggle(const QString& status) const;
    // The filter for a new selection (an equal filter when nothing changes, as filters are
    // values); throws as selected does.
    ConversationStatusFilter replaceSelection(const QStringList& statuses) const;

    // "all statuses" or the selected texts joined with ", ".
    QString selectionDescription() const;
    // "All statuses", "3 statuses", or one or two texts joined with ", ".
    QString buttonLabel() const;

    bool operator==(const ConversationStatusFilter& other) const = default;

private:
    explicit ConversationStatusFilter(QStringList statuses);

    QStringList m_statuses;
};

inline size_t qHash(const ConversationStatusFilter& filter, size_t seed = 0)
{
    return qHashRange(filter.statuses().begin(), filter.statuses().end(), seed);
}

} // namespace vellora

template<>
struct std::hash<vellora::ConversationStatusFilter>
{
    size_t operator()(const vellora::ConversationStatusFilter& filter) const noexcept
    {
        return vellora::qHash(filter);
    }
};
