/*
 * Builds a value-type status filter that always holds a non-empty subset of DialogStatus::all(),
 * in that list's order. Every builder goes through selected, which reorders, removes duplicates
 * and rejects an empty result, so toggle and replaceSelection follow its rules. The readers
 * compare against the stored list or against the size of the full list.
 */
#include "core/conversation_status_filter.h"

#include "core/dialog_status.h"

#include <stdexcept>
#include <utility>

using namespace Qt::StringLiterals;

namespace vellora {

ConversationStatusFilter::ConversationStatusFilter(QStringList statuses)
    : m_statuses(std::move(statuses))
{}

ConversationStatusFilter ConversationStatusFilter::all()
{
    return ConversationStatusFilter(DialogStatus::all());
}

ConversationStatusFilter ConversationStatusFilter::selected(const QSet<QString>& statuses)
{
    // Walking the canonical list rather than the input gives canonical order and drops unknown
    // texts. For example, "Done", "Open" and "x" keep only the first two, in canonical order.
    QStringList kept;
    for (const QString& status : DialogStatus::all()) {
        if (statuses.contains(status))
            kept.append(status);
    }
    if (kept.isEmpty())
        throw std::invalid_argument("At least one conversation status must be selected.");
    return ConversationStatusFilter(std::move(kept));
}

ConversationStatusFilter ConversationStatusFilter::selected(const QStringList& statuses)
{
    return selected(QSet<QString>(statuses.begin(), statuses.end()));
}

bool ConversationStatusFilter::isSelected(const QString& status) const
{
    return m_statuses.contains(status);
}

bool ConversationStatusFilter::areAllSelected() const
{
    // Comparing sizes is enough because the stored list holds only distinct known statuses.
    return m_statuses.size() == DialogStatus::all().size();
}

std::optional<QString> ConversationStatusFilter::singleSelectedStatus() const
{
    if (m_statuses.size() == 1)
        return m_statuses.front();
    return std::nullopt;
}

bool ConversationStatusFilter::selectsExactly(const QStringList& statuses) const
{
    // Duplicates in the argument collapse in the set, so a list of the same status twice matches a
    // filter holding just that status.
    const QSet<QString> wanted(statuses.begin(), statuses.end());
    if (wanted.size() != m_statuses.size())
        return false;
    for (const QString& status : m_statuses) {
        if (!wanted.contains(status))
            return false;
    }
    return true;
}

ConversationStatusFilter ConversationStatusFilter::toggle(const QString& status) const
{
    if (!DialogStatus::isKnown(status))
        return *this;
    QSet<QString> next(m_statuses.begin(), m_statuses.end());
    if (next.contains(status)) {
        // Removing the last status would make selected throw, so this toggle returns the filter
        // unchanged.
        if (next.size() == 1)
            return *this;
        next.remove(status);
    } else {
        next.insert(status);
    }
    return selected(next);
}

ConversationStatusFilter
ConversationStatusFilter::replaceSelection(const QStringList& statuses) const
{
    return selected(statuses);
}

QString ConversationStatusFilter::selectionDescription() const
{
    if (areAllSelected())
        return u"all statuses"_s;
    return m_statuses.join(u", "_s);
}

QString ConversationStatusFilter::buttonLabel() const
{
    if (areAllSelected())
        return u"All statuses"_s;
    // Three or more statuses, short of all of them, give a count such as "3 statuses". One or two
    // give their texts.
    if (m_statuses.size() >= 3)
        return QString::number(m_statuses.size()) + u" statuses"_s;
    return m_statuses.join(u", "_s);
}

} // namespace vellora
