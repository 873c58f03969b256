#pragma once

#include "presentation/screens/workspace_sidebar/sidebar_project_picker_controller.h"
#include "presentation/screens/workspace_sidebar/sidebar_project_picker_model.h"
#include "presentation/theme/app_theme_data.h"
#include "presentation/widgets/anchored_dropdown_menu.h"
#include "presentation/widgets/picker_controller_link.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QAbstractButton;

namespace vellora {

class AppSplitButtonSurface;
class ProjectPickerChevron;
class ProjectPickerLabel;

// The project menu's entries, in order: "Create new project", "All projects", then every
// project with its counts; the selected one marked.
std::vector<AnchoredDropdownMenuEntry<QString>>
projectMenuEntries(const std::vector<Project>& projects, const QString& selectedMenuValue,
                   const ProjectConversationCountsById& counts, const AppThemeData& theme);

// The full-width split button of the sidebar's header that names the selected project with its
// task counts and opens the project menu. It only reports what the user chose.
class SidebarProjectPicker final : public QWidget, public ProjectPickerMenuHost
{
    Q_OBJECT

public:
    static constexpr int menuWidth = 280;
    static constexpr int menuItemHeight = 36;
    static constexpr int folderIconSize = 15;
    static constexpr int chevronSize = 18;
    static constexpr int chevronPadding = 6;

    explicit SidebarProjectPicker(QWidget* parent = nullptr);
    ~SidebarProjectPicker() override;

    void setProjects(std::vector<Project> projects);
    // A project id, or "__all__".
    void setSelectedMenuValue(const QString& value);
    void setConversationCounts(ProjectConversationCountsById counts);
    void setTheme(const AppThemeData& theme);
    // The handle that opens the menu from outside; the picker attaches to it while shown.
    void setController(SidebarProjectPickerController* controller);

    QString label() const;
    QAbstractButton* primaryButton() const;
    QAbstractButton* menuButton() const;
    // The open menu's layer, or null.
    AnchoredDropdownSurface* menuSurface() const { return m_menu; }

    bool isMenuOpen() const override { return m_menu != nullptr; }
    void showMenu() override;
    void dismissMenu() override;

signals:
    // A project was chosen; none: all projects.
    void selectProjectRequested(const std::optional<QString>& projectId);
    void createProjectRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshLabel();
    void applyTheme();
    void menuFinished(const std::vector<QString>& values, std::optional<int> index);

    std::vector<Project> m_projects;
    QString m_selectedMenuValue = project_picker::allProjectsValue;
    ProjectConversationCountsById m_counts;
    AppThemeData m_theme;
    bool m_hasTheme = false;
    PickerControllerLink<SidebarProjectPickerController, ProjectPickerMenuHost> m_controllerLink{
        *this, *this};
    AppSplitButtonSurface* m_surface = nullptr;
    ProjectPickerLabel* m_primary = nullptr;
    ProjectPickerChevron* m_chevron = nullptr;
    QPointer<AnchoredDropdownSurface> m_menu;
};

} // namespace vellora
