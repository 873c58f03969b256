#pragma once

#include "core/conversation_status_filter.h"
#include "presentation/notepad/notepad_editor_session.h"
#include "presentation/notepad/notepad_mode_state.h"

#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <vector>

namespace vellora {

class Clock;
class ClockTimer;
class NotepadModePreferencesStore;

// Notepad mode's model for the workspace screen's lifetime: the open task tabs with the active
// one, the task bar's placement, collapsed groups and status filter, and one editor session per
// open tab. Every change of the open list is written at once; a change of the active tab alone is
// written 200 ms after the last one and tells nobody (the task bar does not change for it).
// Failed writes of the tabs are logged and otherwise ignored: the tabs stay as the user left them.
class NotepadModeController final : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 activeTabSaveDelayMs = 200;

    NotepadModeController(NotepadModePreferencesStore& store, Clock& clock,
                          QObject* parent = nullptr);
    ~NotepadModeController() override;

    const NotepadModeState& state() const { return m_state; }
    const ConversationStatusFilter& statusFilter() const { return m_statusFilter; }
    // A saved record of open tabs was found, or the tabs were changed in this run.
    bool hasOpenTabsState() const { return m_hasOpenTabsState; }

    // Reads the saved placement and tabs on the first call only; a change made before wins over
    // what was saved.
    void restore();
    // The active tab while it is open, else the last open tab, else none.
    std::optional<QString> preferredConversationIdForEntry() const;
    // Opens the task only while no open-tab state exists.
    void prepareForEntry(const std::optional<QString>& conversationId);

    void openConversation(const QString& conversationId);
    // A task just created in notepad mode: the last tab, active, first of the recently created.
    void markConversationCreated(const QString& conversationId);
    void closeConversation(const QString& conversationId);
    void closeConversations(const QStringList& conversationIds);
    // Drops the open tabs whose ids are not in `liveIds` (compared as they are).
    void retainOpenConversations(const QSet<QString>& liveIds);

    // The items of recently created tasks first (newest first), then the rest in their order.
    template<typename Item, typename IdOf>
    std::vector<Item> putRecentlyCreatedFirst(const std::vector<Item>& items, IdOf idOf) const;

    // Throws the store's failure after the state has taken the new placement.
    void setTaskBarPlacement(NotepadTaskBarPlacement placement);
    void toggleTaskBarPlacement();
    void setStatusFilter(const ConversationStatusFilter& filter);
    void toggleProjectGroup(const QString& projectId);
    void expandProjectGroup(const QString& projectId);
    bool isProjectGroupCollapsed(const QString& projectId) const;

    NotepadEditorSession* editorSessionFor(const QString& conversationId) const;
    NotepadEditorSession& ensureEditorSession(const QString& conversationId,
                                              const std::optional<QString>& dialogId,
                                              const TextEditingValue& value);

    // Writes a pending active-tab change now.
    void flushOpenTabs();
    // Writes what is pending and releases the sessions; later changes tell nobody.
    void dispose();

signals:
    void changed();

private:
    void setState(NotepadModeState state);
    void markOpenTabsLocallyChanged();
    void scheduleActiveConversationPersist();
    void persistOpenTabsImmediately();
    void writeOpenTabs();
    void cancelActiveTabSave();
    void dropSessions(const QStringList& conversationIds);

    NotepadModePreferencesStore& m_store;
    std::vector<std::unique_ptr<NotepadEditorSession>> m_editorSessions;
    NotepadModeState m_state;
    ConversationStatusFilter m_statusFilter;
    bool m_taskBarPlacementChangedLocally = false;
    bool m_openTabsChangedLocally = false;
    bool m_hasOpenTabsState = false;
    bool m_activeTabSavePending = false;
    bool m_restored = false;
    bool m_disposed = false;
    std::unique_ptr<ClockTimer> m_activeTabSaveTimer;
};

template<typename Item, typename IdOf>
std::vector<Item> NotepadModeController::putRecentlyCreatedFirst(const std::vector<Item>& items,
                                                                 IdOf idOf) const
{
    const QStringList& recent = m_state.recentlyCreatedConversationIds;
    if (recent.isEmpty())
        return items;
    std::vector<const Item*> recentItems(recent.size(), nullptr);
    std::vector<Item> result;
    result.reserve(items.size());
    std::vector<const Item*> others;
    for (const Item& item : items) {
        const qsizetype index = recent.indexOf(idOf(item));
        if (index < 0)
            others.push_back(&item);
        else
            recentItems[index] = &item; // the last of several with one id stands for it
    }
    for (const Item* item : recentItems) {
        if (item)
            result.push_back(*item);
    }
    for (const Item* item : others)
        result.push_back(*item);
    return result;
}

} // namespace vellora
