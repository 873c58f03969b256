#pragma once

#include "application/services/workspace_quick_search_scopes.h"
#include "core/status_color_palette.h"
#include "domain/models/dialog_list_item.h"
#include "presentation/notepad/notepad_document_metrics.h"
#include "presentation/notepad/notepad_timeline.h"
#include "presentation/theme/app_theme_data.h"
#include "presentation/widgets/exact_extent_list_view.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;

namespace vellora {

class Clock;
class ComposerTextController;
class ComposerTextEditorViewController;
class ConversationEditorService;
class DialogRepository;
class NotepadActiveDialogEntry;
class NotepadCollapsedDialogRow;
class NotepadConversationEditor;
class NotepadDocumentTracker;
class WorkspaceQuickSearchService;
namespace sql {
template<typename T>
class WorkerWatchedQuery;
}

// What the notepad editor shows: one task, the text it edits and how.
struct NotepadConversationEditorInputs
{
    QString conversationId;
    QPointer<ComposerTextController> composer;
    // Shown until the task's own list arrives (the tab's cached list).
    std::vector<DialogListItem> initialItems;
    // For a read-only editor, the prompt shown as active.
    std::optional<QString> readOnlyDialogId;
    bool readOnly = false;
};

// The handle through which the notepad screen reaches the editor it shows. Without one the
// getters answer none and a reveal does nothing.
class NotepadConversationEditorController
{
public:
    // The active prompt's header on the screen (the anchor of the prompt menus).
    std::optional<QRect> activePromptAnchorRect() const;
    std::optional<QString> activeDialogId() const;
    // A find match in the text of the editor's task: its prompt opens and the range shows.
    void revealQuickSearchMatch(const WorkspaceQuickSearchMatch& match);

private:
    friend class NotepadConversationEditor;
    void attach(NotepadConversationEditor& editor);
    // Only when it still refers to `editor`: a newer editor may have taken over.
    void detach(const NotepadConversationEditor& editor);

    QPointer<NotepadConversationEditor> m_editor;
};

// The task of the active notepad tab as a timeline of its prompts: the active prompt open in a
// full-height text field with line numbers and minimap, every other prompt a 17 px row that
// opens it on a click. It edits the editing service's composer (or the tab's own text), so
// saving, undo and statuses are those of the workspace. While the find bar is open it reports
// the texts it shows to find-in-view and paints the matches in the field and in the rows.
class NotepadConversationEditor final : public QWidget, private ExactExtentListSource
{
    Q_OBJECT

public:
    // Opens the status menu at a point; calls `onChosen` with a chosen status.
    using StatusMenu = std::function<void(QWidget& view, const QPoint& globalPosition,
                                          const QString& currentStatus,
                                          std::function<void(const QString&)> onChosen)>;
    // Reports a failed command: called inside the handler of its exception.
    using FailureReporter = std::function<void(const QString& what)>;

    NotepadConversationEditor(ConversationEditorService& editorService,
                              const DialogRepository& dialogs,
                              WorkspaceQuickSearchService& quickSearch, Clock& clock,
                              QWidget* parent = nullptr);
    ~NotepadConversationEditor() override;

    // Shows another task, text or mode; the offsets of the prompts left are kept.
    void setInputs(const NotepadConversationEditorInputs& inputs);
    void setTheme(const AppThemeData& theme);
    void setStatusColors(const StatusColorPalette& palette);
    void setStatusMenu(StatusMenu menu) { m_statusMenu = std::move(menu); }
    void setFailureReporter(FailureReporter reporter) { m_reportFailure = std::move(reporter); }
    void setScreenKeyFilter(std::function<bool(const QKeyEvent&)> leavesToScreen);
    // Attaches to the handle (and lets go of the previous one).
    void setController(NotepadConversationEditorController* controller);

    const std::optional<QString>& activeDialogId() const { return m_activeDialogId; }
    std::optional<QString> openingDialogId() const { return m_openingDialogId; }
    // The active header on the screen; none while it is not laid out.
    std::optional<QRect> activePromptAnchorRect() const;
    const NotepadCaretPosition& caretPosition() const;
    const NotepadTimeline& timeline() const { return m_timeline; }
    ExactExtentListView* timelineView() const { return m_list; }
    NotepadActiveDialogEntry* activeEntry() const;
    bool showsLoadFailure() const;

    void focusTextField();
    // Opens a prompt in place of the active one (flushing the active one's edits first).
    void openDialog(const QString& dialogId, bool requestFocus = true);
    // A match of another task, or of a text this editor does not show, is ignored.
    void revealQuickSearchMatch(const WorkspaceQuickSearchMatch& match);

signals:
    void dialogItemsChanged(const std::vector<DialogListItem>& items);
    void caretPositionChanged(const NotepadCaretPosition& position);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // ExactExtentListSource
    int childCount() const override { return int(m_timeline.entries.size()); }
    qreal childExtent(int index, qreal width) const override;
    int childKind(int index) const override;
    std::unique_ptr<QWidget> createRow(int kind) override;
    void bindRow(QWidget& row, int index) override;

    std::optional<QString> activeDialogIdFromService() const;
    void watchDialogs();
    void handleDialogsDelivered();
    void handleEditorChanged();
    void rebuild();
    void positionTimeline();
    void changeActiveDialog(const std::optional<QString>& dialogId);
    void captureEditorOffset();
    void scheduleActiveEntryRestore(int attempt = 0);
    void restoreActiveEntry(const QString& dialogId, int attempt);
    void restoreActiveDialog();
    void requestStatusMenu(const QPoint& globalPosition, const QString& currentStatus,
                           std::function<void(const QString&)> onChosen);
    void runCommand(const QString& what, const std::function<void()>& command);
    void handleQuickSearchChanged();
    void scheduleQuickSearchScopeReport();
    void forgetQuickSearchScope();
    void updateHighlights();
    void updateRowHighlights(QWidget& row) const;
    void selectAndRevealAfterTurn(const TextRange& range);
    const std::vector<DialogListItem>& shownItems() const;
    double activeHeight() const;
    QColor statusAccent(const QString& status) const;

    ConversationEditorService& m_editorService;
    const DialogRepository& m_dialogs;
    WorkspaceQuickSearchService& m_quickSearch;
    Clock& m_clock;
    NotepadConversationEditorController* m_controller = nullptr;
    NotepadConversationEditorInputs m_inputs;
    std::unique_ptr<NotepadDocumentTracker> m_document;
    std::unique_ptr<ComposerTextEditorViewController> m_viewController;
    // Read on the database's worker: the items hold every prompt's whole text.
    std::unique_ptr<sql::WorkerWatchedQuery<std::vector<DialogListItem>>> m_watch;
    std::optional<QString> m_deliveredFor;
    std::vector<DialogListItem> m_delivered;
    bool m_loadFailed = false;

    NotepadTimeline m_timeline;
    std::optional<QString> m_activeDialogId;
    std::optional<QString> m_openingDialogId;
    std::optional<int> m_lastActiveIndex;
    struct Positioning
    {
        QString conversationId;
        std::optional<QString> dialogId;
        std::optional<int> index;
        bool operator==(const Positioning&) const = default;
    };
    std::optional<Positioning> m_positionedFor;
    QHash<QString, int> m_savedEditorOffsets;
    bool m_quickSearchVisible = false;
    // The scope last handed to find-in-view (none: nothing reported since it was cleared).
    std::optional<WorkspaceQuickSearchWorkspaceScope> m_reportedScope;

    ExactExtentListView* m_list;
    QLabel* m_failure;
    QPointer<NotepadActiveDialogEntry> m_activeEntry;
    AppThemeData m_theme;
    StatusColorPalette m_statusColors = StatusColorPalette::defaults();
    StatusMenu m_statusMenu;
    FailureReporter m_reportFailure;
    std::function<bool(const QKeyEvent&)> m_leavesToScreen;
};

} // namespace vellora
