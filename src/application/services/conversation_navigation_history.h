#pragma once

#include <QString>
#include <QStringList>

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

private:
    QStringList m_entries;
    int m_index = -1;
};

} // namespace vellora
