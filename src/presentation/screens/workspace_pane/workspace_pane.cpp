/*
 * Builds the workspace pane: a drop target around a panel whose page stack holds the task page
 * and, built only when first needed, a no-selection page. The task page stacks the header, a
 * one-pixel divider, the timeline part and the composer part, and command helpers carry out
 * copies, task actions and prompt actions. Query rows, the editor, quick search, highlights,
 * status colours, theme, resize, drop hover and import activity all end in scheduleRebuild or
 * scheduleRowsRebuild, which queue at most one rebuild per pass of the event loop. scheduleRebuild
 * also marks the timeline's look as changed. rebuild reads the selected task from the editor and
 * its row from the queries, then shows either the empty page or the task. The parts reach back
 * into the pane through lambdas that capture this.
 */
#include "presentation/screens/workspace_pane/workspace_pane.h"

#include "presentation/screens/workspace_pane/attachment_thumbnail_loader.h"
#include "presentation/screens/workspace_pane/composer_panel.h"
#include "presentation/screens/workspace_pane/desktop_attachment_drop_target.h"
#include "presentation/screens/workspace_pane/dialog_card.h"
#include "presentation/screens/workspace_pane/dialog_timeline_view.h"
#include "presentation/screens/workspace_pane/workspace_attachment_import.h"
#include "presentation/screens/workspace_pane/workspace_pane_composer.h"
#include "presentation/screens/workspace_pane/workspace_pane_controller.h"
#include "presentation/screens/workspace_pane/workspace_pane_copy_commands.h"
#include "presentation/screens/workspace_pane/workspace_pane_header.h"
#include "presentation/screens/workspace_pane/workspace_pane_prompt_commands.h"
#include "presentation/screens/workspace_pane/workspace_pane_queries.h"
#include "presentation/screens/workspace_pane/workspace_pane_scope_reporter.h"
#include "presentation/screens/workspace_pane/workspace_pane_scopes.h"
#include "presentation/screens/workspace_pane/workspace_pane_task_commands.h"
#include "presentation/screens/workspace_pane/workspace_pane_timeline.h"

#include "application/services/composer_text_controller.h"
#include "application/services/conversation_editor_service.h"
#include "application/services/workspace_quick_search_service.h"
#include "core/utils/clock.h"
#include "infrastructure/media/attachment_import_activity.h"
#include "infrastructure/repositories/attachment_repository.h"
#include "infrastructure/repositories/dialog_repository.h"
#include "presentation/status_colors/status_color_resolver.h"
#include "presentation/status_colors/status_color_settings_controller.h"
#include "presentation/widgets/composer_text_editor.h"
#include "presentation/widgets/entry_highlights.h"
#include "presentation/widgets/panel.h"
#include "presentation/widgets/workspace_conversation_empty_state.h"

#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vellora {

namespace {

bool containsGlobalPoint(const QWidget* widget, const QPoint& global)
{
    // A null or hidden widget never contains the point. Otherwise the global point is mapped into
    // the widget and tested against its rect.
    if (!widget || !widget->isVisible())
        return false;
    return widget->rect().contains(widget->mapFromGlobal(global));
}

} // namespace

// The queries and the scope reporter are made in the initialiser list because the timeline,
// composer and command parts below take *m_queries. The timeline's lambdas read m_composerPart and
// m_attachmentImport, which are made later in this constructor, so they must not be called before
// those exist.
WorkspacePane::WorkspacePane(const WorkspacePaneServices& services,
                             const WorkspacePaneInputs& inputs, const AppThemeData& theme,
                             QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_inputs(inputs)
    , m_theme(theme)
    , m_queries(std::make_unique<WorkspacePaneQueries>(services.conversations, services.dialogs,
                                                       services.attachments))
    , m_scopes(std::make_unique<WorkspacePaneScopeReporter>(services.quickSearch,
                                                            services.searchHighlights))
{
    setObjectName(paneKey);
    // Every query holds rows of the shown task, which the timeline shows as entries.
    connect(m_queries.get(), &WorkspacePaneQueries::rowsChanged, this,
            &WorkspacePane::scheduleRowsRebuild);
    // Decoded for the pixels a tile covers on this screen.
    const int thumbnailPixels =
        qCeil(DialogTimelineLayoutMetrics::attachmentTileSize * devicePixelRatioF());
    m_thumbnails = new AttachmentThumbnailLoader(services.resolveAttachmentFile,
                                                 QSize(thumbnailPixels, thumbnailPixels), this);
    // Download messages use the timed toast when they carry a duration and that callback is set,
    // and the plain toast otherwise.
    m_downloads = new AttachmentDownloadRunner(
        services.clock, services.downloadAttachment,
        [this](const QString& message, PromptCopyToastTone tone, std::optional<int> durationMs) {
            if (durationMs && m_services.showTimedToast)
                m_services.showTimedToast(message, tone, *durationMs);
            else
                showToast(message, tone);
        },
        this);

    m_pages = new QStackedWidget;
    m_panel = new Panel(m_pages, QMargins(10, 10, 10, 10));
    // The drop target asks resolveAttachmentDropSurface for the surface under the cursor, passes
    // hover changes to setHoveredAttachmentDropSurface, and sends dropped paths to the importer.
    m_dropTarget = new DesktopAttachmentDropTarget(
        m_panel,
        {
            .resolveSurface =
                [this](const QPoint& global) { return resolveAttachmentDropSurface(global); },
            .onHoveredSurfaceChanged =
                [this](std::optional<AttachmentDropSurface> surface) {
                    setHoveredAttachmentDropSurface(surface);
                },
            .onDropPaths =
                [this](const QStringList& paths) { m_attachmentImport->importDroppedPaths(paths); },
        },
        this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_dropTarget);

    // The task page has no margins or spacing, so the header, divider, timeline and composer sit
    // edge to edge.
    m_taskPage = new QWidget;
    auto* page = new QVBoxLayout(m_taskPage);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    m_header = new WorkspacePaneHeader(services.clock);
    connect(m_header, &WorkspacePaneHeader::backRequested, this, &WorkspacePane::backRequested);
    connect(m_header, &WorkspacePaneHeader::renameRequested, this,
            &WorkspacePane::showRenameConversationDialog);
    connect(m_header, &WorkspacePaneHeader::newPromptRequested, this,
            &WorkspacePane::startNewPrompt);
    page->addWidget(m_header);
    m_divider = new QWidget;
    // A one-pixel divider. WA_StyledBackground lets the background colour set in setTheme paint.
    m_divider->setFixedHeight(1);
    m_divider->setAttribute(Qt::WA_StyledBackground);
    page->addWidget(m_divider);

    // The timeline asks the pane whether the composer is expanded, whether the open prompt's card
    // is the hovered drop surface, and whether a prompt is importing, so its cards can reflect
    // these.
    m_timelinePart = std::make_unique<WorkspacePaneTimeline>(
        m_services, m_inputs, m_theme, m_thumbnails,
        WorkspacePaneTimelineView{
            .isComposerExpanded = [this] { return m_composerPart->size().isExpanded; },
            .isOpenDialogDropTarget =
                [this] { return m_hoveredDropSurface == AttachmentDropSurface::selectedDialog; },
            .isImportingAttachments =
                [this](const QString& id) {
                    return m_attachmentImport->activity().isLoadingForDialog(id);
                },
        });
    m_timeline = m_timelinePart->view();
    // The timeline body takes the stretch factor, so it gets the height the header, divider and
    // composer leave.
    page->addWidget(m_timelinePart->body(), 1);
    m_composerPart = std::make_unique<WorkspacePaneComposer>(
        m_services, m_inputs, m_theme, *m_queries,
        WorkspacePaneComposerView{
            .availableHeight =
                [this] {
                    // The room below the header: the page less the header, the divider and
                    // their layout.
                    return qreal(std::max(0, m_taskPage->height() - m_header->sizeHint().height() -
                                                 m_divider->height()));
                },
            .isDropTargetHovered =
                [this] { return m_hoveredDropSurface == AttachmentDropSurface::composer; },
            .isImportingAttachments =
                [this](const QString& dialogId) {
                    return m_attachmentImport->activity().isLoadingForDialog(dialogId);
                },
        });
    ComposerPanel* composerPanel = m_composerPart->panel();
    page->addWidget(composerPanel);
    m_pages->addWidget(m_taskPage);
    // A composer size change alters the room left for the timeline, so it triggers a full rebuild.
    connect(m_composerPart.get(), &WorkspacePaneComposer::sizeChanged, this,
            &WorkspacePane::scheduleRebuild);
    // Copy commands place their feedback at the composer or at a prompt's card, and they learn
    // whether the composer has focus.
    m_copyCommands = std::make_unique<WorkspacePaneCopyCommands>(
        m_services, m_inputs, m_theme, *m_queries,
        WorkspacePaneCopyView{
            .composerHasFocus = [this] { return hasComposerFocus(); },
            .composerAnchor = [this] { return m_composerPart->copyAnchor(); },
            .promptAnchor = [this](const QString& dialogId) { return promptCopyAnchor(dialogId); },
        });
    // Task commands open menus at taskMenuAnchor and give focus back to the composer afterwards.
    m_taskCommands = std::make_unique<WorkspacePaneTaskCommands>(
        m_services, m_theme,
        WorkspacePaneTaskView{
            .context = *this,
            .menuAnchor = [this] { return taskMenuAnchor(); },
            .refocusComposer = [this] { m_composerPart->focusInput(); },
        });
    // Prompt commands anchor to a prompt's card and fall back to the header when none is given.
    m_promptCommands = std::make_unique<WorkspacePanePromptCommands>(
        m_services, m_theme, *m_queries,
        WorkspacePanePromptView{
            .context = *this,
            .card = [this](const QString& dialogId) { return m_timeline->cardFor(dialogId); },
            .fallbackAnchor = [this] { return m_header; },
        });
    connect(composerPanel, &ComposerPanel::copyRequested, m_copyCommands.get(),
            &WorkspacePaneCopyCommands::copyComposer);
    connect(composerPanel, &ComposerPanel::copyToTargetRequested, m_copyCommands.get(),
            &WorkspacePaneCopyCommands::copyComposerToTarget);
    connect(composerPanel, &ComposerPanel::showSnippetsRequested, m_promptCommands.get(),
            &WorkspacePanePromptCommands::openSnippetLibrary);
    // Runs after the composer part exists, because the import setup connects to the composer panel
    // and its editor's viewport.
    setUpAttachmentImport();

    connect(m_timelinePart.get(), &WorkspacePaneTimeline::revealFinished, this,
            &WorkspacePane::scheduleRebuild);
    connect(m_timeline, &DialogTimelineView::openForEditingRequested, this,
            &WorkspacePane::openDialogForEditing);
    connect(m_timeline, &DialogTimelineView::revealComposerRequested, this,
            &WorkspacePane::revealAndFocusComposerAt);
    connect(m_timeline, &DialogTimelineView::advanceStatusRequested, m_promptCommands.get(),
            &WorkspacePanePromptCommands::setDialogStatus);
    connect(m_timeline, &DialogTimelineView::togglePromptExpandedRequested, this,
            &WorkspacePane::togglePromptExpanded);
    connect(m_timeline, &DialogTimelineView::statusMenuRequested, m_promptCommands.get(),
            &WorkspacePanePromptCommands::showStatusMenu);
    connect(m_timeline, &DialogTimelineView::versionHistoryRequested, m_promptCommands.get(),
            &WorkspacePanePromptCommands::showVersionHistory);
    // Both directions go to one moveDialog call. The flag is true for up and false for down.
    connect(m_timeline, &DialogTimelineView::moveUpRequested, m_promptCommands.get(),
            [this](const QString& id) { m_promptCommands->moveDialog(id, true); });
    connect(m_timeline, &DialogTimelineView::moveDownRequested, m_promptCommands.get(),
            [this](const QString& id) { m_promptCommands->moveDialog(id, false); });
    connect(m_timeline, &DialogTimelineView::removeAttachmentRequested, m_promptCommands.get(),
            &WorkspacePanePromptCommands::removeAttachment);
    connect(m_timeline, &DialogTimelineView::removeTagRequested, m_promptCommands.get(),
            &WorkspacePanePromptCommands::removeTag);
    connect(m_timeline, &DialogTimelineView::downloadAttachmentRequested, m_downloads,
            &AttachmentDownloadRunner::download);
    connect(m_timeline, &DialogTimelineView::showAllAttachmentsRequested, this,
            &WorkspacePane::showAllAttachments);
    connect(m_timeline, &DialogTimelineView::openAttachmentRequested, this,
            &WorkspacePane::openAttachmentRequested);
    connect(m_timeline, &DialogTimelineView::notesLinkRequested, m_taskCommands.get(),
            &WorkspacePaneTaskCommands::openConversationNotesLink);
    connect(m_timeline, &DialogTimelineView::notesEditRequested, this,
            &WorkspacePane::showConversationTaskNotesDialog);
    connect(m_timeline, &DialogTimelineView::deleteRequested, m_promptCommands.get(),
            &WorkspacePanePromptCommands::deleteDialog);
    connect(m_timeline, &DialogTimelineView::copyRequested, m_copyCommands.get(),
            [this](const QString& id) { m_copyCommands->copyDialog(id); });
    // A copy to a chosen target passes the target along. A plain copy does not.
    connect(
        m_timeline, &DialogTimelineView::copyToTargetRequested, m_copyCommands.get(),
        [this](const QString& id, PromptTarget target) { m_copyCommands->copyDialog(id, target); });

    // Remembered so onQuickSearchChanged can tell a visibility flip from any other quick-search
    // change.
    m_lastQuickSearchVisible = services.quickSearch.isVisible();
    connect(&services.quickSearch, &WorkspaceQuickSearchService::changed, this,
            &WorkspacePane::onQuickSearchChanged);
    connect(&services.searchHighlights, &WorkspaceSearchHighlightService::changed, this,
            &WorkspacePane::scheduleRebuild);
    if (services.statusColors) {
        connect(services.statusColors, &StatusColorSettingsController::changed, this,
                &WorkspacePane::scheduleRebuild);
    }
    // Seeding the last-seen task and prompt makes the first onEditorChanged compare against the
    // state at construction, not against nothing.
    m_lastSeenConversationId = services.editor.selectedConversationId();
    if (const auto& context = services.editor.editorContext())
        m_lastSeenDialogId = context->dialogId;
    connect(&services.editor, &ConversationEditorService::changed, this,
            &WorkspacePane::onEditorChanged);

    // setTheme queues a rebuild, and rebuild also runs at once so the pane has content before the
    // event loop turns.
    setTheme(theme);
    rebuild();
    // The controller is attached only after the pane is fully built. The destructor detaches it
    // first.
    if (m_services.controller)
        m_services.controller->attach(*this);
}

WorkspacePane::~WorkspacePane()
{
    if (m_services.controller)
        m_services.controller->detach(*this);
    // The scopes go back while every part the services' signals reach is still here.
    m_scopes.reset();
}

ComposerPanel* WorkspacePane::composer() const
{
    return m_composerPart->panel();
}

const ComposerSizeState& WorkspacePane::composerSize() const
{
    return m_composerPart->size();
}

const DialogPromptExpansionState& WorkspacePane::promptExpansion() const
{
    return m_timelinePart->promptExpansion();
}

void WorkspacePane::setInputs(const WorkspacePaneInputs& inputs)
{
    // Changing the default for showing full prompts drops the per-prompt expansion choices made
    // under the old default.
    if (inputs.showFullPromptByDefault != m_inputs.showFullPromptByDefault)
        m_timelinePart->clearPromptExpansion();
    m_inputs = inputs;
    scheduleRebuild();
}

void WorkspacePane::setTheme(const AppThemeData& theme)
{
    m_theme = theme;
    m_panel->setTheme(theme);
    if (m_noSelection)
        m_noSelection->setTheme(theme);
    m_timelinePart->setTheme(theme);
    m_header->setTheme(theme);
    // The divider is painted with the theme's divider colour as an ARGB hex string.
    m_divider->setStyleSheet(QStringLiteral("background: %1;")
                                 .arg(QColor::fromRgba(theme.dividerColor).name(QColor::HexArgb)));
    scheduleRebuild();
}

void WorkspacePane::scheduleRebuild()
{
    m_timelinePart->markLookChanged();
    scheduleRowsRebuild();
}

void WorkspacePane::scheduleRowsRebuild()
{
    // The flag stays set until rebuild runs, so any number of signals in one pass queue one call.
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    // Queued, so the rebuild runs after the current signal handling has finished.
    QMetaObject::invokeMethod(this, &WorkspacePane::rebuild, Qt::QueuedConnection);
}

void WorkspacePane::rebuild()
{
    // Cleared first, so a change signalled during this rebuild queues a fresh one.
    m_rebuildQueued = false;
    const std::optional<QString> taskId = m_services.editor.selectedConversationId();
    if (!taskId) {
        showNoSelection();
        return;
    }
    // The outer optional is empty while the query has no result, and the inner one is empty when
    // no such task exists. Both show the no-selection page.
    const std::optional<std::optional<Conversation>>& row = m_queries->conversation(*taskId);
    if (!row || !*row) {
        showNoSelection();
        return;
    }
    showTask(**row);
}

void WorkspacePane::showNoSelection()
{
    m_timelinePart->clear();
    // Reports an empty shown task, so no scope keeps the previous task's entries.
    m_scopes->report(WorkspacePaneShownTask{});
    m_pages->setCurrentWidget(&noSelectionPage());
}

WorkspaceConversationEmptyState& WorkspacePane::noSelectionPage()
{
    // Built when first shown: a pane that opens on a task, as at most starts, never needs it.
    if (!m_noSelection) {
        m_noSelection = new WorkspaceConversationEmptyState(
            WorkspaceConversationEmptyStateVariant::noSelection);
        m_noSelection->setShortcutBindings(m_services.globalShortcutBindings);
        m_noSelection->setTheme(m_theme);
        m_pages->addWidget(m_noSelection);
    }
    return *m_noSelection;
}

void WorkspacePane::showTask(const Conversation& conversation)
{
    const QString& taskId = conversation.id;
    const QString title = paneTitleOf(conversation.title);
    m_header->showTask(
        title, highlightsFor(WorkspaceQuickSearchService::conversationTitleEntryId(taskId), title),
        m_inputs.showsBackButton);

    const auto& items = m_queries->dialogItems(taskId);
    // A static empty vector keeps prompts a valid reference, because the scopes and the timeline
    // hold it by reference or pointer.
    static const std::vector<DialogListItem> none;
    const std::vector<DialogListItem>& prompts = items ? *items : none;
    // The quick-search prompt scope is asked for only while quick search is visible and the
    // composer is not expanded. Otherwise null is reported.
    const bool wanted = m_services.quickSearch.isVisible() && !m_composerPart->size().isExpanded;
    const std::vector<DialogQuickSearchScopeItem>* quickPrompts =
        m_queries->quickSearchScope(taskId, wanted);
    const QString notes = conversation.taskNotes.value_or(QString()).trimmed();

    const ComposerTextController& composer = m_services.editor.composer();
    m_scopes->report(WorkspacePaneShownTask{
        .conversationId = taskId,
        .title = title,
        .notes = notes,
        .prompts = &prompts,
        .quickSearchPrompts = wanted ? quickPrompts : nullptr,
        .composerText = composer.text(),
        .includesComposer = !m_composerPart->size().isInputMinimized,
    });
    // items.has_value() lets the timeline tell prompts not yet loaded apart from a task with none.
    m_timelinePart->build(taskId, notes, prompts, items.has_value());
    m_composerPart->update(taskId);
    m_pages->setCurrentWidget(m_taskPage);
}

void WorkspacePane::setFindScopeWithdrawn(bool withdrawn)
{
    m_scopes->setFindScopeWithdrawn(withdrawn);
}

QList<TextMatchHighlight> WorkspacePane::highlightsFor(const QString& entryId,
                                                       const QString& text) const
{
    return resolvedEntryHighlights(entryId, m_services.quickSearch, m_services.searchHighlights,
                                   text);
}

void WorkspacePane::onEditorChanged()
{
    const ConversationEditorService& editor = m_services.editor;
    const std::optional<QString> taskId = editor.selectedConversationId();
    std::optional<QString> dialogId;
    if (const auto& context = editor.editorContext())
        dialogId = context->dialogId;
    // Computed before the last-seen ids change. It is true only when, within the same task, the
    // prompt changed to the one the editor was asked to open.
    const bool openedAsAsked = taskId && taskId == m_lastSeenConversationId && dialogId &&
                               dialogId != m_lastSeenDialogId &&
                               dialogId == editor.requestedDialogId();
    // A move to no task skips this branch and is handled as a prompt change below.
    if (taskId && taskId != m_lastSeenConversationId) {
        m_lastSeenConversationId = taskId;
        m_lastSeenDialogId = dialogId;
        m_timelinePart->forgetTask();
        m_hoveredDropSurface.reset();
        // The composer returns to its default size unless the inputs say to remember it across
        // tasks.
        if (!m_inputs.rememberComposerSize)
            m_composerPart->size().resetToDefaultSize();
        // Whatever selected it (a tile, the new-task dialog, a chord), the next keys are the
        // task's next prompt.
        m_composerPart->focusInput();
        scheduleRebuild();
        return;
    }
    m_lastSeenConversationId = taskId;
    // The same prompt stays open (its save state or counts changed): the timeline keeps its look.
    if (dialogId == m_lastSeenDialogId) {
        // Only the rows are rerun, so the timeline's look stays marked unchanged.
        scheduleRowsRebuild();
        return;
    }
    m_lastSeenDialogId = dialogId;
    // Any reveal pending for a prompt other than the new one is dropped.
    m_timelinePart->keepRevealOnlyFor(dialogId);
    m_hoveredDropSurface.reset();
    scheduleRebuild();
    // When the requested prompt has loaded, quick search and the highlights add matches in the
    // composer text, and say whether the composer is part of the search.
    if (openedAsAsked) {
        const QString& text = editor.composer().text();
        const bool included = !m_composerPart->size().isInputMinimized;
        m_services.quickSearch.appendComposerMatchesForLoadedDialog(text, *taskId, included);
        m_services.searchHighlights.appendComposerHighlightsForLoadedDialog(text, *taskId,
                                                                            included);
    }
}

void WorkspacePane::onQuickSearchChanged()
{
    const bool visible = m_services.quickSearch.isVisible();
    if (visible != m_lastQuickSearchVisible) {
        m_lastQuickSearchVisible = visible;
        // Only a visibility flip keeps the timeline's offset. Other quick-search changes just
        // rebuild.
        m_timelinePart->keepOffset();
    }
    scheduleRebuild();
}

void WorkspacePane::requestDialogTimelineReveal(const QString& dialogId)
{
    m_timelinePart->requestReveal(dialogId);
    scheduleRebuild();
}

void WorkspacePane::restoreDialogTimelineOffset(qreal offset)
{
    m_timelinePart->restoreOffset(offset);
    scheduleRebuild();
}

void WorkspacePane::togglePromptExpanded(const QString& dialogId)
{
    m_timelinePart->togglePromptExpanded(dialogId);
    scheduleRebuild();
}

void WorkspacePane::openSnippetLibrary()
{
    m_promptCommands->openSnippetLibrary();
}

void WorkspacePane::openVersionHistory()
{
    m_promptCommands->openVersionHistory();
}

void WorkspacePane::openDialogReorderMenu()
{
    m_promptCommands->openDialogReorderMenu();
}

void WorkspacePane::openConversationContextMenu(std::optional<ConversationSubmenu> initialSubmenu,
                                                bool focusFirstOption)
{
    m_taskCommands->openConversationContextMenu(initialSubmenu, focusFirstOption);
}

void WorkspacePane::openConversationMarkAllPromptsOrChangeStatusMenu()
{
    m_taskCommands->openConversationMarkAllPromptsOrChangeStatusMenu();
}

QWidget* WorkspacePane::taskMenuAnchor() const
{
    // The header comes first, then the composer panel. When neither is visible there is no anchor.
    if (m_header->isVisible())
        return m_header;
    return m_composerPart->panel()->isVisible() ? m_composerPart->panel() : nullptr;
}

void WorkspacePane::openDialogForEditing(const QString& dialogId)
{
    // The composer is un-minimised before the prompt opens, so focusInput has a visible field to
    // focus.
    m_composerPart->size().restoreToNormalSizeIfMinimized();
    m_services.editor.openDialogForEditing(dialogId);
    m_composerPart->focusInput();
    scheduleRebuild();
}

void WorkspacePane::revealAndFocusComposer()
{
    revealAndFocusComposerAt(std::nullopt);
}

void WorkspacePane::revealAndFocusComposerAt(std::optional<qsizetype> sourceOffset)
{
    m_composerPart->size().restoreToNormalSizeIfMinimized();
    // With an offset, the caret moves to that source offset before focus returns. Without one, it
    // stays where it is.
    if (sourceOffset)
        m_services.editor.moveComposerCaretTo(*sourceOffset);
    m_composerPart->focusInput();
    scheduleRebuild();
}

bool WorkspacePane::hasComposerFocus() const
{
    return m_composerPart->hasFocus();
}

WorkspacePaneViewState WorkspacePane::captureViewState(const std::optional<QString>& conversationId,
                                                       const std::optional<QString>& dialogId) const
{
    WorkspacePaneViewState state;
    state.selectedConversationId = conversationId;
    state.selectedDialogId = dialogId;
    state.isComposerExpanded = m_composerPart->size().isExpanded;
    state.isInputMinimized = m_composerPart->size().isInputMinimized;
    state.composerBodyHeightOverride = m_composerPart->size().bodyHeightOverride;
    // The timeline state is captured only when a task is given. Otherwise only the composer sizes
    // are kept.
    if (conversationId)
        m_timelinePart->captureInto(state);
    return state;
}

WorkspacePaneViewState WorkspacePane::captureViewState() const
{
    std::optional<QString> dialogId;
    if (const auto& context = m_services.editor.editorContext())
        dialogId = context->dialogId;
    return captureViewState(m_services.editor.selectedConversationId(), dialogId);
}

void WorkspacePane::restoreViewState(const WorkspacePaneViewState& viewState)
{
    m_composerPart->size().isExpanded = viewState.isComposerExpanded;
    m_composerPart->size().isInputMinimized = viewState.isInputMinimized;
    m_composerPart->size().bodyHeightOverride = viewState.composerBodyHeightOverride;
    m_timelinePart->restore(viewState);
    // Drop hover from before the restore is forgotten.
    m_hoveredDropSurface.reset();
    scheduleRebuild();
}

void WorkspacePane::revealQuickSearchMatch(const WorkspaceQuickSearchMatch& match)
{
    switch (match.target) {
    case WorkspaceQuickSearchTarget::dialogText:
        // A dialog-text match without a dialog id does nothing.
        if (match.dialogId)
            m_timeline->revealQuickSearchMatch(*match.dialogId, match.range);
        return;
    case WorkspaceQuickSearchTarget::composerText:
        // The editor's selection is set first, then the composer part scrolls the range into view.
        m_services.editor.selectComposerTextRange(match.range.start, match.range.end);
        m_composerPart->revealRange(match.range);
        return;
    default:
        // The sidebar and notepad mode reveal their own matches.
        return;
    }
}

void WorkspacePane::startNewPrompt()
{
    m_services.editor.startNewDialogInSelectedConversation();
    // A reveal is asked for only when the editor has an open prompt after the start.
    if (const auto& context = m_services.editor.editorContext())
        requestDialogTimelineReveal(context->dialogId);
    m_composerPart->size().restoreToNormalSizeIfMinimized();
    m_composerPart->focusInput();
    scheduleRebuild();
}

QWidget* WorkspacePane::promptCopyAnchor(const QString& dialogId) const
{
    QWidget* card = m_timeline->cardFor(dialogId);
    // A prompt copy uses the header as its anchor when the card is missing or hidden.
    return card && card->isVisible() ? card : m_header;
}

void WorkspacePane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The composer's sizes follow the height the pane offers.
    scheduleRebuild();
}

void WorkspacePane::copyPrimary()
{
    m_copyCommands->copyPrimary();
}

void WorkspacePane::openCopyTargetMenu()
{
    m_copyCommands->openCopyTargetMenu();
}

void WorkspacePane::showToast(const QString& message, PromptCopyToastTone tone) const
{
    // Toasts are dropped when no toast callback is set.
    if (m_services.showToast)
        m_services.showToast(message, tone);
}

void WorkspacePane::saveVersionCheckpoint()
{
    m_composerPart->saveVersionCheckpoint();
}

void WorkspacePane::openTagEditor()
{
    m_composerPart->openTagEditor();
}

void WorkspacePane::toggleSelectedConversationPin()
{
    m_taskCommands->toggleSelectedConversationPin();
}

void WorkspacePane::showRenameConversationDialog()
{
    m_taskCommands->showRenameConversationDialog();
}

void WorkspacePane::showConversationTaskNotesDialog()
{
    m_taskCommands->showConversationTaskNotesDialog();
}

void WorkspacePane::showAllAttachments(const QString& dialogId)
{
    m_timelinePart->showAllAttachments(dialogId);
    scheduleRebuild();
}

void WorkspacePane::toggleComposerMinimized()
{
    m_composerPart->toggleMinimized();
}

void WorkspacePane::toggleComposerExpanded()
{
    m_composerPart->toggleExpanded();
}

std::optional<AttachmentDropSurface>
WorkspacePane::resolveAttachmentDropSurface(const QPoint& global) const
{
    // The open prompt's card is tested before the composer, so a point on that card counts as the
    // prompt, not the composer.
    if (const auto& context = m_services.editor.editorContext()) {
        if (containsGlobalPoint(m_timeline->cardFor(context->dialogId), global))
            return AttachmentDropSurface::selectedDialog;
    }
    if (containsGlobalPoint(m_composerPart->panel(), global))
        return AttachmentDropSurface::composer;
    return std::nullopt;
}

void WorkspacePane::setHoveredAttachmentDropSurface(std::optional<AttachmentDropSurface> surface)
{
    // An unchanged surface returns early, so moving within one surface does not rebuild on every
    // move.
    if (surface == m_hoveredDropSurface)
        return;
    m_hoveredDropSurface = surface;
    scheduleRebuild();
}

void WorkspacePane::setUpAttachmentImport()
{
    // When the services give no activity or file picker, the pane makes its own and keeps it in a
    // member for its lifetime.
    if (!m_services.attachmentImportActivity)
        m_ownImportActivity = std::make_unique<AttachmentImportActivity>();
    if (!m_services.filePicker)
        m_ownFilePicker = std::make_unique<QtAttachmentFilePicker>();
    AttachmentImportActivity& activity = m_services.attachmentImportActivity
                                             ? *m_services.attachmentImportActivity
                                             : *m_ownImportActivity;
    m_attachmentImport = new WorkspaceAttachmentImport(
        {
            .editor = m_services.editor,
            .activity = activity,
            .filePicker = m_services.filePicker ? *m_services.filePicker : *m_ownFilePicker,
            .view = *this,
            .showError =
                [this](const QString& message) { showToast(message, PromptCopyToastTone::error); },
            .restoreComposerFocus =
                [this] {
                    // Qt focus goes to the input widget, when there is one, before the composer
                    // part's own focusInput runs.
                    if (QWidget* input = m_composerPart->input())
                        input->setFocus(Qt::OtherFocusReason);
                    m_composerPart->focusInput();
                },
        },
        this);
    // Every change in import activity rebuilds, so the spinners follow the count.
    connect(&activity, &AttachmentImportActivity::changed, this, &WorkspacePane::scheduleRebuild);
    ComposerPanel* composerPanel = m_composerPart->panel();
    connect(composerPanel, &ComposerPanel::attachRequested, this,
            [this] { m_attachmentImport->importPickedFiles(true); });
    // The composer's text field takes drops of its own; files dropped on it are attachments.
    m_dropTarget->interceptFileDrags(composerPanel->editor()->viewport());
}

void WorkspacePane::attachFiles()
{
    // After a picker started from a shortcut, focus goes back only if the composer had it before.
    m_attachmentImport->importPickedFiles(hasComposerFocus());
}

void WorkspacePane::attachPhoto()
{
    // Photos follow the same focus rule as files.
    m_attachmentImport->importPickedPhoto(hasComposerFocus());
}

} // namespace vellora
