#pragma once

#include "application/services/prompt_copy_toast.h"
#include "application/services/workspace_quick_search_scopes.h"
#include "application/services/workspace_search_highlight_service.h"
#include "core/prompt_target.h"
#include "domain/models/dialog_list_item.h"
#include "domain/models/dialog_quick_search_scope_item.h"
#include "domain/models/rows/attachment.h"
#include "domain/models/rows/conversation.h"
#include "domain/models/workspace_view_state.h"
#include "presentation/screens/workspace_pane/attachment_download_runner.h"
#include "presentation/screens/workspace_pane/composer_size_state.h"
#include "presentation/screens/workspace_pane/conversation_context_menu_model.h"
#include "presentation/screens/workspace_pane/dialog_card_model.h"
#include "presentation/screens/workspace_pane/dialog_timeline.h"
#include "presentation/screens/workspace_pane/dialog_timeline_scroll_jobs.h"
#include "presentation/screens/workspace_pane/workspace_pane_services.h"
#include "presentation/shortcuts/workspace_app_shortcuts.h"
#include "presentation/theme/app_theme_data.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDialog;
class QLabel;
class QStackedWidget;

namespace vellora {

class AttachmentFilePicker;
class AttachmentImportActivity;
class AttachmentThumbnailLoader;
class AttachmentRepository;
class DesktopAttachmentDropTarget;
class WorkspaceAttachmentImport;
class ComposerPanel;
class Clock;
class ConversationEditorService;
class PromptClipboardService;
class ConversationRepository;
class DialogRepository;
class DialogVersionRepository;
class PlainTextClipboard;
class ProjectRepository;
class SnippetRepository;
class DialogTimelineView;
class ExternalUrlOpenService;
class Panel;
class StatusColorSettingsController;
class WorkspaceConversationEmptyState;
class WorkspacePaneComposer;
class WorkspacePaneController;
class WorkspacePaneCopyCommands;
class WorkspacePaneHeader;
class WorkspacePanePromptCommands;
class WorkspacePaneQueries;
class WorkspacePaneScopeReporter;
class WorkspacePaneTaskCommands;
class WorkspacePaneTimeline;
class WorkspaceQuickSearchService;
struct WorkspacePaneShownTask;

// The selected task: its header, its prompts and notes on the timeline, and room for the
// composer below. It follows the editing service's selection (it never selects a task itself),
// tells find-in-view and full-text highlighting what it shows, and restores and reveals
// timeline positions.
class WorkspacePane final : public QWidget
{
    Q_OBJECT

public:
    static inline const QString paneKey = QStringLiteral("workspace-pane");

    WorkspacePane(const WorkspacePaneServices& services, const WorkspacePaneInputs& inputs,
                  const AppThemeData& theme, QWidget* parent = nullptr);
    ~WorkspacePane() override;

    void setInputs(const WorkspacePaneInputs& inputs);
    // While another view stands in for the pane (notepad mode), find-in-view leaves the pane's
    // texts alone; given back, they are reported again.
    void setFindScopeWithdrawn(bool withdrawn);
    const WorkspacePaneInputs& inputs() const { return m_inputs; }
    void setTheme(const AppThemeData& theme);

    // A new prompt was started: bring its card into view at the end once it exists.
    void requestDialogTimelineReveal(const QString& dialogId);
    // Puts a saved timeline offset back once the task's prompts are in.
    void restoreDialogTimelineOffset(qreal offset);

    const ComposerSizeState& composerSize() const;
    const DialogPromptExpansionState& promptExpansion() const;
    std::optional<AttachmentDropSurface> hoveredAttachmentDropSurface() const
    {
        return m_hoveredDropSurface;
    }
    // The surface under a global point: the open prompt's card, else the composer, else none.
    std::optional<AttachmentDropSurface> resolveAttachmentDropSurface(const QPoint& global) const;
    void setHoveredAttachmentDropSurface(std::optional<AttachmentDropSurface> surface);

    DialogTimelineView* timeline() const { return m_timeline; }
    ComposerPanel* composer() const;

    // --- what the pane controller reaches -----------------------------------------------------
    WorkspacePaneViewState captureViewState(const std::optional<QString>& conversationId,
                                            const std::optional<QString>& dialogId) const;
    // For the editor's selected task and open prompt.
    WorkspacePaneViewState captureViewState() const;
    // The composer's size, expansions and offset; never which task or prompt is selected.
    void restoreViewState(const WorkspacePaneViewState& viewState);
    void revealAndFocusComposer();
    bool hasComposerFocus() const;
    void revealQuickSearchMatch(const WorkspaceQuickSearchMatch& match);
    void startNewPrompt();
    void saveVersionCheckpoint();
    void copyPrimary();
    void openCopyTargetMenu();
    // The tags of the prompt open in the composer.
    void openTagEditor();
    void toggleSelectedConversationPin();
    // The selected task's title and notes; nothing without a selected task.
    void showRenameConversationDialog();
    void showConversationTaskNotesDialog();
    void toggleComposerMinimized();
    void toggleComposerExpanded();
    void openDialogForEditing(const QString& dialogId);
    // The file and photo pickers into the open prompt; the focus goes back to the composer when
    // it had it.
    void attachFiles();
    void attachPhoto();

    DesktopAttachmentDropTarget* attachmentDropTarget() const { return m_dropTarget; }
    // The version history of the prompt open in the composer.
    void openVersionHistory();
    // The reorder menu of the prompt open in the composer, its first enabled row focused.
    void openDialogReorderMenu();
    // The selected task's menu under the header: whole from its left edge, or from its right
    // edge with a submenu open and its first row focused.
    void openConversationContextMenu(std::optional<ConversationSubmenu> initialSubmenu = {},
                                     bool focusFirstOption = false);
    // The menu at "Set all prompts to", or at "Change status" for a task without prompts.
    void openConversationMarkAllPromptsOrChangeStatusMenu();
    // The snippet library over the pane's window; it inserts into the composer.
    void openSnippetLibrary();

protected:
    void resizeEvent(QResizeEvent* event) override;

signals:
    // Narrow layout: the screen shows the task list instead of the pane.
    void backRequested();
    // A thumbnail on a card was pressed.
    void openAttachmentRequested(const Attachment& attachment);

private:
    // A build for any change; the timeline is set up anew.
    void scheduleRebuild();
    // A build for new rows of the shown task (a save of the open prompt among them): the
    // timeline's look is as before, so only its changed entries are measured and bound again.
    void scheduleRowsRebuild();
    void showAllAttachments(const QString& dialogId);
    void rebuild();
    void showNoSelection();
    WorkspaceConversationEmptyState& noSelectionPage();
    void showTask(const Conversation& conversation);

    void onEditorChanged();
    void onQuickSearchChanged();
    void togglePromptExpanded(const QString& dialogId);
    void revealAndFocusComposerAt(std::optional<qsizetype> sourceOffset);
    void showToast(const QString& message, PromptCopyToastTone tone) const;
    void setUpAttachmentImport();
    // Where the target menu of a prompt's copy opens: its card, else the header.
    QWidget* promptCopyAnchor(const QString& dialogId) const;
    // Where the task menu opens: under the header, else over the composer; none when neither
    // is shown.
    QWidget* taskMenuAnchor() const;
    QList<TextMatchHighlight> highlightsFor(const QString& entryId, const QString& text) const;

    WorkspacePaneServices m_services;
    WorkspacePaneInputs m_inputs;
    AppThemeData m_theme;

    Panel* m_panel = nullptr;
    DesktopAttachmentDropTarget* m_dropTarget = nullptr;
    QStackedWidget* m_pages = nullptr;
    // Null until first shown.
    WorkspaceConversationEmptyState* m_noSelection = nullptr;
    QWidget* m_taskPage = nullptr;
    WorkspacePaneHeader* m_header = nullptr;
    QWidget* m_divider = nullptr;
    DialogTimelineView* m_timeline = nullptr;

    std::unique_ptr<WorkspacePaneQueries> m_queries;
    std::unique_ptr<WorkspacePaneScopeReporter> m_scopes;
    std::unique_ptr<WorkspacePaneComposer> m_composerPart;
    std::unique_ptr<WorkspacePaneTimeline> m_timelinePart;
    std::unique_ptr<WorkspacePaneCopyCommands> m_copyCommands;
    std::unique_ptr<WorkspacePaneTaskCommands> m_taskCommands;
    std::unique_ptr<WorkspacePanePromptCommands> m_promptCommands;
    std::unique_ptr<AttachmentImportActivity> m_ownImportActivity;
    std::unique_ptr<AttachmentFilePicker> m_ownFilePicker;
    AttachmentThumbnailLoader* m_thumbnails;
    AttachmentDownloadRunner* m_downloads;
    WorkspaceAttachmentImport* m_attachmentImport = nullptr;

    std::optional<AttachmentDropSurface> m_hoveredDropSurface;
    std::optional<QString> m_lastSeenConversationId;
    std::optional<QString> m_lastSeenDialogId;
    bool m_lastQuickSearchVisible = false;
    bool m_rebuildQueued = false;
};

} // namespace vellora
