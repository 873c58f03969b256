#pragma once

#include "presentation/kanban/conversation_kanban_project_options.h"
#include "presentation/screens/workspace_sidebar/sidebar_project_picker_controller.h"
#include "presentation/theme/app_theme_data.h"
#include "presentation/widgets/anchored_dropdown_menu.h"
#include "presentation/widgets/picker_controller_link.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

namespace vellora {

class KanbanToolbarLabeledControl;
class KanbanToolbarMenuButton;

// The board's project menu: its values, keys and rows.
namespace kanban_project_menu {

inline const QString allProjectsValue = QStringLiteral("__all__");
inline const QString menuKey = QStringLiteral("workspaceKanbanProjectMenu");
inline const QString label = QStringLiteral("Kanban project menu");
inline const QString itemKeyPrefix = QStringLiteral("workspaceKanbanProjectMenuItem-");
inline const QString pickerKey = QStringLiteral("workspaceKanbanProjectPicker");
inline constexpr int width = 260;

// One entry per option in order: "All projects" without counts, each project as its name with
// " (tasks/active)"; the entry of `selectedProjectId` (all projects for none) marked.
std::vector<AnchoredDropdownMenuEntry<QString>>
entries(const std::vector<ConversationKanbanProjectOption>& options,
        const std::optional<QString>& selectedProjectId, const AppThemeData& theme);
// None for the choice of all projects.
std::optional<QString> projectIdOf(const QString& value);

} // namespace kanban_project_menu

// The toolbar's "Project" button: the selected project's name, highlighted while one is
// selected; a click (or the board's keyboard command, through the controller) opens the menu of
// all projects with their counts. It reports the entry chosen, also the one already selected;
// a dismissed menu reports nothing.
class KanbanProjectPicker final : public QWidget, public ProjectPickerMenuHost
{
    Q_OBJECT

public:
    explicit KanbanProjectPicker(QWidget* parent = nullptr);
    ~KanbanProjectPicker() override;

    void setController(SidebarProjectPickerController* controller);
    void setSelection(const std::optional<QString>& selectedProjectId, const QString& selectedLabel,
                      std::vector<ConversationKanbanProjectOption> options);
    void setTheme(const AppThemeData& theme);

    KanbanToolbarMenuButton& button() const { return *m_button; }
    AnchoredDropdownSurface* menuSurface() const { return m_menu; }

    bool isMenuOpen() const override { return m_menu != nullptr; }
    void showMenu() override;
    void dismissMenu() override;

signals:
    void projectSelected(const std::optional<QString>& projectId);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshFace();

    PickerControllerLink<SidebarProjectPickerController, ProjectPickerMenuHost> m_controllerLink{
        *this, *this};
    std::optional<QString> m_selectedProjectId;
    QString m_selectedLabel = QStringLiteral("All projects");
    std::vector<ConversationKanbanProjectOption> m_options;
    AppThemeData m_theme;
    KanbanToolbarMenuButton* m_button;
    KanbanToolbarLabeledControl* m_labeled;
    QPointer<AnchoredDropdownSurface> m_menu;
};

} // namespace vellora
