#pragma once

#include "presentation/theme/app_theme_data.h"

#include <QWidget>

#include <memory>

namespace vellora {

class AppScope;
class WorkspacePane;
class WorkspaceQuickSearchService;
class WorkspaceScope;
class WorkspaceSearchHighlightService;

// The workspace while its full screen is being built: the selected task's pane on the open
// library. It owns find-in-view and full-text highlighting for its views and opens the latest
// task when it is shown.
class WorkspacePage final : public QWidget
{
    Q_OBJECT

public:
    WorkspacePage(AppScope& app, WorkspaceScope& workspace, const AppThemeData& theme,
                  QWidget* parent = nullptr);
    ~WorkspacePage() override;

    void setTheme(const AppThemeData& theme);
    WorkspacePane& pane() const { return *m_pane; }
    WorkspaceQuickSearchService& quickSearch() const { return *m_quickSearch; }

private:
    std::unique_ptr<WorkspaceQuickSearchService> m_quickSearch;
    std::unique_ptr<WorkspaceSearchHighlightService> m_searchHighlights;
    WorkspacePane* m_pane = nullptr;
};

} // namespace vellora
