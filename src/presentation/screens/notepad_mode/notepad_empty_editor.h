#pragma once

#include "presentation/notepad/notepad_mode_state.h"
#include "presentation/shortcuts/workspace_app_shortcuts.h"
#include "presentation/theme/app_theme_data.h"

#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace vellora {

class WorkspaceShortcutGuideGroup;

// What notepad mode shows with no task displayed: a title, "New task" and the shortcuts that
// leave notepad mode and move its task bar.
class NotepadEmptyEditor final : public QWidget
{
    Q_OBJECT

public:
    static inline const QString key = QStringLiteral("notepadEmptyEditor");
    static inline const QString title = QStringLiteral("Open a task and start writing");

    NotepadEmptyEditor(const WorkspaceShortcutBindings& bindings, QWidget* parent = nullptr);

    // `canCreate` false disables "New task" (while a switch runs).
    void present(const QString& returnLabel, NotepadTaskBarPlacement placement, bool canCreate,
                 const AppThemeData& theme);

signals:
    void createTaskRequested();

private:
    WorkspaceShortcutBindings m_bindings;
    QVBoxLayout* m_column = nullptr;
    QPushButton* m_newTask = nullptr;
    QWidget* m_titleLabel = nullptr;
    QWidget* m_icon = nullptr;
    WorkspaceShortcutGuideGroup* m_guide = nullptr;
};

} // namespace vellora
