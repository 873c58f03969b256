#pragma once

#include "core/status_color_palette.h"
#include "presentation/kanban/conversation_kanban_board_controller.h"
#include "presentation/kanban/conversation_kanban_filter_engine.h"
#include "presentation/kanban/conversation_kanban_organizer.h"
#include "presentation/kanban/conversation_kanban_project_options.h"
#include "presentation/screens/workspace_sidebar/sidebar_project_picker_controller.h"
#include "presentation/screens/workspace_sidebar/status_filter_picker_controller.h"
#include "presentation/theme/app_theme_data.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class QScrollArea;

namespace vellora {

class Clock;
class ClockTimer;
class CompletionDayMemo;
class ConversationKanbanColumn;
class KanbanBoardStateView;
class KanbanProjectPicker;
class KanbanStatusFilterPicker;
class KanbanToolbar;

// The board of tasks in five columns over the workspace. It filters and organises the tasks it
// is given with a working copy of the stored layout, shows the columns in a row that scrolls
// sideways, and reports every change of that copy (modes, offsets, collapsed groups, the task
// opened) to its owner, which stores it and passes it back. Opening a task or its menu is handed
// to the owner. Keyed "workspaceKanbanBoard".
class ConversationKanbanBoard final : public QWidget, private ConversationKanbanBoardCommands
{
    Q_OBJECT

public:
    struct Inputs
    {
        bool isLoading = false;
        // Every task of the library, in the repository's order; `searchTexts` made from it.
        std::shared_ptr<const std::vector<ConversationSummary>> conversations{};
        std::shared_ptr<const ConversationKanbanSearchTexts> searchTexts{};
        // The project picker's choices: all projects first, then one per project.
        std::vector<ConversationKanbanProjectOption> projectOptions{};
        std::optional<QString> selectedProjectId{};
        ConversationKanbanViewState viewState{};
    };

    struct Callbacks
    {
        std::function<void()> onClose{};
        // A project was chosen, none for all projects; the selection comes back as an input.
        std::function<void(const std::optional<QString>&)> onProjectSelected{};
        std::function<void(const ConversationSummary&)> onConversationSelected{};
        std::function<void(const ConversationKanbanViewState&)> onViewStateChanged{};
        std::function<void(QWidget& context, const ConversationSummary&, const QPoint&)>
            onConversationContextMenu{};
    };

    ConversationKanbanBoard(Clock& clock, ConversationKanbanBoardController& controller,
                            Callbacks callbacks, const AppThemeData& theme,
                            const StatusColorPalette& statusColors, QWidget* parent = nullptr);
    ~ConversationKanbanBoard() override;

    // A stored state other than the working copy is adopted, and the row's offset put back.
    void setInputs(Inputs inputs);
    void setTheme(const AppThemeData& theme, const StatusColorPalette& statusColors);
    const ConversationKanbanViewState& viewState() const { return m_viewState; }
    QScrollArea& row() const { return *m_row; }
    // The column of a key once it has been shown, else null.
    ConversationKanbanColumn* column(const QString& key) const;

    // ConversationKanbanBoardCommands
    void collapseAllGroups() override;
    void expandAllGroups() override;
    void toggleOrderMode() override;
    void toggleGroupingMode() override;
    void toggleProjectMenu() override;
    void toggleStatusFilterMenu() override;
    // Focuses the search field with its whole text selected, again after the frame.
    void focusSearchField() override;
    bool isSearchFieldFocused() const override;

    KanbanToolbar& toolbar() const { return *m_toolbar; }
    KanbanProjectPicker& projectPicker() const { return *m_projectPicker; }
    KanbanStatusFilterPicker& statusFilterPicker() const { return *m_statusFilterPicker; }
    KanbanBoardStateView& stateView() const { return *m_state; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void layOutRow();
    void layOutParts();
    void setStatusFilter(const ConversationStatusFilter& filter);
    void setQuery(const QString& query);
    void clearQuery();
    void showSearchText(const QString& query);
    void publish(const ConversationKanbanViewState& state);
    void setGroupingMode(ConversationKanbanGroupingMode mode);
    void setOrderMode(ConversationKanbanOrderMode mode);
    void handleConversationSelected(const ConversationSummary& conversation);
    void scheduleHorizontalScrollRestore();
    void onHorizontalScroll(int value);
    void scheduleMinuteTick();
    std::vector<ConversationKanbanColumn*> shownColumns() const;
    ConversationKanbanColumn& columnFor(const QString& key);

    Clock& m_clock;
    ConversationKanbanBoardController& m_controller;
    Callbacks m_callbacks;
    AppThemeData m_theme;
    StatusColorPalette m_statusColors;
    Inputs m_inputs;
    ConversationKanbanViewState m_viewState;
    ConversationKanbanBoardData m_board;
    // The local days of the done tasks, kept from build to build.
    std::unique_ptr<CompletionDayMemo> m_completionDays;
    // The library's tasks in order, kept from build to build while the list is the same.
    ConversationKanbanTaskOrder m_taskOrder;

    SidebarProjectPickerController m_projectPickerController;
    ConversationStatusFilterPickerController m_statusFilterPickerController;
    KanbanProjectPicker* m_projectPicker = nullptr;
    KanbanStatusFilterPicker* m_statusFilterPicker = nullptr;
    KanbanToolbar* m_toolbar = nullptr;
    KanbanBoardStateView* m_state = nullptr;
    QScrollArea* m_row = nullptr;
    QWidget* m_rowContent = nullptr;
    // Made the first time a column is shown and kept for the board's life, so a column keeps
    // its offset and collapsed groups when the row around it is rebuilt.
    std::map<QString, ConversationKanbanColumn*> m_columns;
    std::vector<QString> m_shownKeys;
    // Between a layout change and the restore after it, the row's clamps are no user scrolls:
    // recording them would overwrite the other layout's offset.
    bool m_horizontalRestorePending = false;
    std::unique_ptr<ClockTimer> m_minuteTimer;
};

} // namespace vellora
