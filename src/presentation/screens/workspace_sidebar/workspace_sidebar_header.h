#pragma once

#include "core/conversation_status_filter.h"
#include "presentation/theme/app_theme_data.h"

#include <QWidget>

#include <optional>

class QLabel;
class QToolButton;

namespace vellora {

class Clock;
class ConversationStatusFilterPicker;
class ConversationStatusFilterPickerController;
class QuickActionButton;
class QuickActionToggleButton;
class SidebarProjectPicker;
class SidebarProjectPickerController;
class StatusColorPalette;
class SyncActivityController;
class SyncNowIconButton;
class VelloraHeaderIcon;
class WorkspaceFullTextSearchField;
class WorkspaceSearchService;

// What the header's controls are built from.
struct WorkspaceSidebarHeaderServices
{
    WorkspaceSearchService& search;
    Clock& clock;
    SidebarProjectPickerController& projectPickerController;
    ConversationStatusFilterPickerController& statusFilterPickerController;
    // Turns the sync button while a sync runs; none: no sync button.
    SyncActivityController* syncActivity = nullptr;
    bool hasNavigation = false;
    bool hasKanban = false;
};

// The top of the sidebar: the icon and name, the sync and navigation buttons, the full-text
// search field with its tag button, the project picker and the row of quick actions. It builds
// and themes the controls and reports what the user asks of them; the sidebar decides.
class WorkspaceSidebarHeader final : public QWidget
{
    Q_OBJECT

public:
    WorkspaceSidebarHeader(const WorkspaceSidebarHeaderServices& services,
                           const ConversationStatusFilter& statusFilter, const AppThemeData& theme,
                           QWidget* parent);

    // `statusColors` none: the defaults.
    void setTheme(const AppThemeData& theme, const StatusColorPalette* statusColors);

    SidebarProjectPicker& projectPicker() const { return *m_projectPicker; }
    ConversationStatusFilterPicker& statusFilterPicker() const { return *m_statusFilter; }
    QuickActionToggleButton& statusGroupingToggle() const { return *m_statusGroupingToggle; }
    QuickActionToggleButton& priorityGroupingToggle() const { return *m_priorityGroupingToggle; }
    QuickActionToggleButton& priorityNumbersToggle() const { return *m_priorityNumbersToggle; }
    QuickActionButton& copyInitialSnippetsButton() const { return *m_copySnippets; }
    SyncNowIconButton* syncNowButton() const { return m_syncNow; }
    WorkspaceFullTextSearchField& searchField() const { return *m_searchField; }

signals:
    void syncNowRequested();
    void navigationRequested();
    void tagSearchRequested();
    void selectProjectRequested(const std::optional<QString>& projectId);
    void createProjectRequested();
    void statusFilterChanged(const vellora::ConversationStatusFilter& filter);
    void statusGroupingRequested(bool enabled);
    void priorityGroupingRequested(bool enabled);
    void priorityNumbersRequested(bool visible);
    void kanbanRequested();
    void copyInitialSnippetsRequested();

private:
    QWidget* buildQuickActionRow(const WorkspaceSidebarHeaderServices& services,
                                 const ConversationStatusFilter& statusFilter,
                                 const AppThemeData& theme);

    VelloraHeaderIcon* m_headerIcon = nullptr;
    QLabel* m_title = nullptr;
    SyncNowIconButton* m_syncNow = nullptr;
    QToolButton* m_navigationButton = nullptr;
    WorkspaceFullTextSearchField* m_searchField = nullptr;
    SidebarProjectPicker* m_projectPicker = nullptr;
    ConversationStatusFilterPicker* m_statusFilter = nullptr;
    QuickActionToggleButton* m_statusGroupingToggle = nullptr;
    QuickActionToggleButton* m_priorityGroupingToggle = nullptr;
    QuickActionToggleButton* m_priorityNumbersToggle = nullptr;
    QuickActionButton* m_kanban = nullptr;
    QuickActionButton* m_copySnippets = nullptr;
    // The theme the header icon paints with; it keeps a pointer to it.
    AppThemeData m_theme;
};

} // namespace vellora
