#pragma once

#include "domain/models/rows/project.h"
#include "domain/models/workspace_view_state.h"
#include "presentation/conversations/conversation_list_ordering.h"
#include "presentation/notepad/notepad_task_bar_logic.h"
#include "presentation/screens/notepad_mode/notepad_task_bar_views.h"
#include "presentation/screens/notepad_mode/notepad_top_bar_views.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QScrollArea;
class QToolButton;

namespace vellora {

class ClockAnimation;
class ClockTimer;
class ConversationEditorService;
class ExactExtentListView;
class NotepadLeftTaskList;
class NotepadModeController;
class NotepadModeScreenState;
class NotepadTaskBarDrag;
class NotepadTaskBarReveal;
struct NotepadTaskBarSpan;
class WorkspaceQuickSearchService;
class WorkspaceSearchService;
struct WorkspaceQuickSearchMatch;

// What the task bars need besides the screen's state.
struct NotepadTaskBarServices
{
    NotepadModeScreenState& state;
    NotepadModeController& mode;
    ConversationEditorService& editor;
    // Find-in-view: the bar reports its labels while the find bar shows.
    WorkspaceQuickSearchService& quickSearch;
    std::function<WorkspaceSidebarViewState()> sidebarViewState{};
    std::function<bool()> showStatusSeparators{};
    // Opens a task's context menu at a point of the screen.
    std::function<void(const ConversationListOrderRecord&, const QPoint&)> onOpenConversationMenu{};
    // Runs a command; a failure is reported with `what`.
    std::function<void(const QString& what, const std::function<void()>& command)> runCommand{};
    // Shows an error toast.
    std::function<void(const QString& message)> showError{};
    // The screen's own full-text search and whether it lists hits now (its field is open with
    // a query); none: the bars never search.
    const WorkspaceSearchService* search = nullptr;
    std::function<bool()> isSearchActive{};
    // Inserts a snippet hit into the composer; `canInsertSnippet` false leaves the rows inert.
    std::function<bool()> canInsertSnippet{};
    std::function<void(const QString& snippetId)> insertSnippet{};
};

// Notepad mode's task bars: the tabs of the open tasks on top, or every visible task on the
// left, both grouped by project. Selecting, closing, collapsing and unpinning tasks; moving them
// by drag and drop between projects is the job of the bars' `drag()`.
class NotepadTaskBars final : public QObject
{
    Q_OBJECT

public:
    NotepadTaskBars(NotepadTaskBarServices services, Clock& clock, const AppThemeData& theme,
                    const StatusColorResolver& colors, QWidget* screen);
    ~NotepadTaskBars() override;

    QWidget* topBar() const { return m_topBar; }
    QWidget* leftBar() const { return m_leftBar; }

    void setTheme(const AppThemeData& theme);
    void setRecords(std::vector<ConversationListOrderRecord> records);
    void setProjects(std::vector<Project> projects);
    // Builds the shown bar anew from the state.
    void rebuild();

    // Centres a task's tab or row in the bar once that task is the one shown (in 180 ms, or at
    // once); a task of a collapsed group has its group opened first. None forgets the request.
    void revealTab(const std::optional<QString>& conversationId, bool animate);
    // Centres the label holding a find match; gives up when the match stops being the active
    // one or its label has not appeared within three turns.
    void revealQuickSearchMatch(const WorkspaceQuickSearchMatch& match);

    // The tasks of the left bar, or of all projects for the top bar's picker.
    std::vector<ConversationListOrderRecord>
    visibleConversations(const std::optional<QString>& projectId,
                         const ConversationStatusFilter& statusFilter,
                         const std::optional<QStringList>& searchOrder = std::nullopt) const;
    // The open tabs grouped as the top bar shows them (collapsed groups included).
    std::vector<NotepadProjectTabGroup> openGroups(bool includeEmptyProjects) const;
    // Moving tasks by drag and drop, the auto-scroll during a drag included.
    NotepadTaskBarDrag& drag() const { return *m_drag; }

    void scrollTabs(int direction);
    void handleTabStripWheel(qreal delta);
    void showConversationPicker();
    void showProjectGroupMenu(const NotepadProjectTabGroup& group, const QPoint& globalPosition);
    void closeProjectGroup(const NotepadProjectTabGroup& group);
    void closeConversationTab(const ConversationListOrderRecord& record);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isLeft() const;
    bool isBlocked() const;
    quint32 colorOf(const QString& projectId) const;
    // As visibleConversations, pointing into the kept list.
    NotepadConversationProjection::RecordRefs
    visibleRefs(const std::optional<QString>& projectId,
                const ConversationStatusFilter& statusFilter,
                const std::optional<QStringList>& searchOrder = std::nullopt) const;
    QStringList flattenedOpenIds() const;
    std::vector<ConversationListOrderRecord> openRecords() const;
    void buildTopBar();
    void rebuildTopBar();
    void rebuildLeftBar();
    NotepadTaskActions actionsFor(const ConversationListOrderRecord& record);
    void animateStripTo(qreal offset, int durationMs);
    std::optional<NotepadTaskBarSpan> spanOfEntry(const QString& entryId) const;
    void centreSpan(const NotepadTaskBarSpan& span, bool animate);
    bool isSearchActive() const;
    // The tasks with search hits in the sidebar's order; empty while a search runs or failed.
    QStringList orderedSearchConversationIds() const;
    void run(const QString& what, const std::function<void()>& command);

    NotepadTaskBarServices m_services;
    NotepadTaskBarLook m_look;
    // Declared after the services it refers to, so it goes first.
    std::unique_ptr<NotepadTaskBarDrag> m_drag;
    std::unique_ptr<NotepadTaskBarReveal> m_reveal;
    QWidget* m_screen;
    // Kept with its order: a filter change takes the order of the tasks it lists from it.
    KeptConversationListOrder m_records;
    std::vector<Project> m_projects;

    QWidget* m_topBar = nullptr;
    QToolButton* m_scrollLeft = nullptr;
    QToolButton* m_scrollRight = nullptr;
    QScrollArea* m_strip = nullptr;
    QWidget* m_stripContent = nullptr;
    QToolButton* m_newTask = nullptr;
    QToolButton* m_picker = nullptr;
    std::map<QString, NotepadHorizontalProjectGroup*> m_groupWidgets;

    QWidget* m_leftBar = nullptr;
    std::unique_ptr<NotepadLeftTaskList> m_leftList;
    ExactExtentListView* m_leftView = nullptr;
    std::unique_ptr<ClockTimer> m_ageTimer;

    notepad_task_bar::WheelScrollTarget m_wheel;
    ClockAnimation* m_stripAnimation = nullptr;
    qreal m_stripFrom = 0;
    qreal m_stripTo = 0;
};

} // namespace vellora
