#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vellora {

// The back-and-forward list of task selections, as a browser keeps pages: a selection that is
// the entry just before or after the current one only moves the position.
class ConversationNavigationHistory
{
public:
    const QStringList& entries() const { return m_entries; }
    // -1 while the list is empty.
    int index() const { return m_index; }

    void registerSelection(const QString& conversationId);
    void clear();
    // The nearest entry before (step -1) or after (step +1) the current one that still exists;
    // entries passed over on the way are dropped, so the list never leads to a deleted task
    // again. None when no entry on that side exists. The position moves only when the
    // selection is registered.
    std::optional<QString> neighbour(int step, const std::function<bool(const QString&)>& exists);

private:
    QStringList m_entries;
    int m_index = -1;
};

} // namespace vellora
