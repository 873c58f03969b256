#include "presentation/screens/workspace_pane/workspace_pane.h"

#include "presentation/screens/workspace_pane/attachment_thumbnail_loader.h"
#include "presentation/screens/workspace_pane/composer_panel.h"
#include "presentation/screens/workspace_pane/composer_panel_model.h"
#include "presentation/screens/workspace_pane/desktop_attachment_drop_target.h"
#include "presentation/screens/workspace_pane/dialog_card.h"
#include "presentation/screens/workspace_pane/dialog_timeline_view.h"
#include "presentation/screens/workspace_pane/workspace_attachment_import.h"
#include "presentation/screens/workspace_pane/workspace_pane_controller.h"
#include "presentation/screens/workspace_pane/workspace_pane_copy_commands.h"
#include "presentation/screens/workspace_pane/workspace_pane_prompt_commands.h"
#include "presentation/screens/workspace_pane/workspace_pane_queries.h"
#include "presentation/screens/workspace_pane/workspace_pane_scopes.h"
#include "presentation/screens/workspace_pane/workspace_pane_task_commands.h"

#include "application/services/composer_text_controller.h"
#include "application/services/conversation_editor_service.h"
#include "application/services/workspace_quick_search_service.h"
#include "core/utils/clock.h"
#include "infrastructure/media/attachment_import_activity.h"
#include "infrastructure/repositories/attachment_repository.h"
#include "infrastructure/repositories/dialog_repository.h"
#include "presentation/shortcuts/qt_shortcut_key_event.h"
#include "presentation/status_colors/status_color_resolver.h"
#include "presentation/status_colors/status_color_settings_controller.h"
#include "presentation/theme/app_theme_token_access.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/composer_text_editor.h"
#include "presentation/widgets/entry_highlights.h"
#include "presentation/widgets/overflow_aware_highlighted_text.h"
#include "presentation/widgets/panel.h"
#include "presentation/widgets/prompt_copy_split_button.h"
#include "presentation/widgets/workspace_conversation_empty_state.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vellora {

namespace {

// The title's style: large title, bold, drawn a little tighter.
AppTextStyle titleStyle(const AppThemeData& theme)
{
    AppTextStyle style = theme.textTheme.titleLarge;
    style.weight = 700;
    style.letterSpacing = -0.3;
    style.color = theme.colorScheme.onSurface;
    return style;
}

bool containsGlobalPoint(const QWidget* widget, const QPoint& global)
{
    if (!widget || !widget->isVisible())
        return false;
    return widget->rect().contains(widget->mapFromGlobal(global));
}

} // namespace

WorkspacePane::WorkspacePane(const WorkspacePaneServices& services,
                             const WorkspacePaneInputs& inputs, const AppThemeData& theme,
                             QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_inputs(inputs)
    , m_theme(theme)
    , m_queries(std::make_unique<WorkspacePaneQueries>(services.conversations, services.dialogs,
                                                       services.attachments))
    , m_scrollJobs([this](std::function<void()> step) { afterFrame(std::move(step)); })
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

    m_noSelection =
        new WorkspaceConversationEmptyState(WorkspaceConversationEmptyStateVariant::noSelection);
    m_noSelection->setShortcutBindings(services.globalShortcutBindings);
    m_pages->addWidget(m_noSelection);

    m_taskPage = new QWidget;
    auto* page = new QVBoxLayout(m_taskPage);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    m_header = new QWidget;
    m_header->setObjectName(QStringLiteral("workspacePaneHeader"));
    auto* headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(14, 12, 14, 10);
    headerRow->setSpacing(0);
    m_backButton = new QToolButton;
    m_backButton->setAutoRaise(true);
    m_backButton->setToolTip(QStringLiteral("Back"));
    m_backButton->setAccessibleName(QStringLiteral("Back"));
    connect(m_backButton, &QToolButton::clicked, this, &WorkspacePane::backRequested);
    headerRow->addWidget(m_backButton);
    headerRow->addSpacing(4);
    m_title = new OverflowAwareHighlightedText(services.clock);
    m_title->setObjectName(QStringLiteral("workspacePaneTitle"));
    // A double click anywhere on the title renames the task; its text takes the clicks.
    m_title->installEventFilter(this);
    for (QWidget* part : m_title->findChildren<QWidget*>())
        part->installEventFilter(this);
    headerRow->addWidget(m_title, 1);
    headerRow->addSpacing(8);
    m_renameButton = new QToolButton;
    m_renameButton->setObjectName(QStringLiteral("workspaceRenameConversationButton"));
    m_renameButton->setAutoRaise(true);
    m_renameButton->setToolTip(QStringLiteral("Rename"));
    m_renameButton->setAccessibleName(QStringLiteral("Rename"));
    m_renameButton->setIconSize(QSize(20, 20));
    connect(m_renameButton, &QToolButton::clicked, this,
            &WorkspacePane::showRenameConversationDialog);
    headerRow->addWidget(m_renameButton);
    headerRow->addSpacing(8);
    m_newPromptButton = new QToolButton;
    m_newPromptButton->setObjectName(QStringLiteral("workspaceNewPromptButton"));
    m_newPromptButton->setToolTip(QStringLiteral("New prompt"));
    m_newPromptButton->setAccessibleName(QStringLiteral("New prompt"));
    m_newPromptButton->setFixedSize(40, 40);
    m_newPromptButton->setIconSize(QSize(20, 20));
    connect(m_newPromptButton, &QToolButton::clicked, this, &WorkspacePane::startNewPrompt);
    headerRow->addWidget(m_newPromptButton);
    page->addWidget(m_header);
    m_divider = new QWidget;
    m_divider->setFixedHeight(1);
    m_divider->setAttribute(Qt::WA_StyledBackground);
    page->addWidget(m_divider);

    m_body = new QStackedWidget;
    m_timeline = new DialogTimelineView(services.clock);
    m_emptyConversation = new WorkspaceConversationEmptyState(
        WorkspaceConversationEmptyStateVariant::emptyConversation);
    auto* emptyHolder = new QWidget;
    auto* emptyLayout = new QVBoxLayout(emptyHolder);
    emptyLayout->setContentsMargins(18, 18, 18, 18);
    emptyLayout->addWidget(m_emptyConversation);
    m_body->addWidget(m_timeline);
    m_body->addWidget(emptyHolder);
    page->addWidget(m_body, 1);
    m_composer = new ComposerPanel(services.editor.composer(), services.clock);
    m_composerViewController = std::make_unique<ComposerTextEditorViewController>();
    m_composer->editor()->setViewController(m_composerViewController.get());
    m_composer->editor()->setOverrideKeyHandler([this](QKeyEvent* event) {
        return handleWorkspaceShortcutBindings(shortcutKeyEventFrom(*event),
                                               m_services.composerOverrideShortcutBindings) ==
               ShortcutKeyEventResult::handled;
    });
    if (services.isScreenShortcut) {
        m_composer->editor()->setScreenKeyFilter(
            [isScreenShortcut = services.isScreenShortcut](const QKeyEvent& event) {
                return isScreenShortcut(shortcutKeyEventFrom(event));
            });
    }
    m_composer->setTagSaving({
        .replaceTags =
            [this](const QStringList& names) { m_services.editor.replaceCurrentTags(names); },
        .showErrorToast =
            [this](const QString& message) { showToast(message, PromptCopyToastTone::error); },
    });
    page->addWidget(m_composer);
    m_pages->addWidget(m_taskPage);
    connect(m_composer, &ComposerPanel::undoRequested, this,
            [this] { m_services.editor.undoComposer(); });
    connect(m_composer, &ComposerPanel::redoRequested, this,
            [this] { m_services.editor.redoComposer(); });
    connect(m_composer, &ComposerPanel::quickSearchTextEdited, this,
            &WorkspacePane::handleComposerQuickSearchTextEdited);
    connect(m_composer, &ComposerPanel::saveVersionRequested, this,
            &WorkspacePane::saveVersionCheckpoint);
    connect(m_composer, &ComposerPanel::toggleExpandedRequested, this,
            &WorkspacePane::toggleComposerExpanded);
    connect(m_composer, &ComposerPanel::toggleMinimizedRequested, this,
            &WorkspacePane::toggleComposerMinimized);
    connect(m_composer, &ComposerPanel::resizeRequested, this, &WorkspacePane::applyComposerResize);
    m_copyCommands = std::make_unique<WorkspacePaneCopyCommands>(
        m_services, m_inputs, m_theme, *m_queries,
        WorkspacePaneCopyView{
            .composerHasFocus = [this] { return hasComposerFocus(); },
            .composerAnchor = [this] { return composerCopyAnchor(); },
            .promptAnchor = [this](const QString& dialogId) { return promptCopyAnchor(dialogId); },
        });
    m_taskCommands = std::make_unique<WorkspacePaneTaskCommands>(
        m_services, m_theme,
        WorkspacePaneTaskView{
            .context = *this,
            .menuAnchor = [this] { return taskMenuAnchor(); },
            .refocusComposer = [this] { focusComposerInput(); },
        });
    m_promptCommands = std::make_unique<WorkspacePanePromptCommands>(
        m_services, m_theme, *m_queries,
        WorkspacePanePromptView{
            .context = *this,
            .card = [this](const QString& dialogId) { return m_timeline->cardFor(dialogId); },
            .fallbackAnchor = [this] { return m_header; },
        });
    connect(m_composer, &ComposerPanel::copyRequested, m_copyCommands.get(),
            &WorkspacePaneCopyCommands::copyComposer);
    connect(m_composer, &ComposerPanel::copyToTargetRequested, m_copyCommands.get(),
            &WorkspacePaneCopyCommands::copyComposerToTarget);
    connect(m_composer, &ComposerPanel::showSnippetsRequested, m_promptCommands.get(),
            &WorkspacePanePromptCommands::openSnippetLibrary);
    setUpAttachmentImport();

    m_scrollJobs.setScrollable(&m_timeline->scrollPosition());
    m_scrollJobs.onRevealFinished = [this] {
        scheduleRebuild();
    };
    connect(m_timeline, &DialogTimelineView::userScrolled, this,
            [this] { m_scrollJobs.userScrolled(); });
    // A step waiting for the list to be laid out, or for content to reach its offset, tries
    // again; the body is not built again for it.
    connect(m_timeline, &DialogTimelineView::layoutChanged, this,
            [this] { m_scrollJobs.onBuild(m_scrollBuildState); });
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
    connect(
        m_timeline, &DialogTimelineView::copyToTargetRequested, m_copyCommands.get(),
        [this](const QString& id, PromptTarget target) { m_copyCommands->copyDialog(id, target); });

    m_lastQuickSearchVisible = services.quickSearch.isVisible();
    connect(&services.quickSearch, &WorkspaceQuickSearchService::changed, this,
            &WorkspacePane::onQuickSearchChanged);
    connect(&services.searchHighlights, &WorkspaceSearchHighlightService::changed, this,
            &WorkspacePane::scheduleRebuild);
    if (services.statusColors) {
        connect(services.statusColors, &StatusColorSettingsController::changed, this,
                &WorkspacePane::scheduleRebuild);
    }
    m_lastSeenConversationId = services.editor.selectedConversationId();
    if (const auto& context = services.editor.editorContext())
        m_lastSeenDialogId = context->dialogId;
    connect(&services.editor, &ConversationEditorService::changed, this,
            &WorkspacePane::onEditorChanged);

    setTheme(theme);
    rebuild();
    if (m_services.controller)
        m_services.controller->attach(*this);
}

WorkspacePane::~WorkspacePane()
{
    if (m_services.controller)
        m_services.controller->detach(*this);
    m_services.quickSearch.clearWorkspaceScope(false);
    m_services.searchHighlights.clearWorkspaceScope();
}

void WorkspacePane::setInputs(const WorkspacePaneInputs& inputs)
{
    if (inputs.showFullPromptByDefault != m_inputs.showFullPromptByDefault)
        m_promptExpansion.clear();
    m_inputs = inputs;
    scheduleRebuild();
}

void WorkspacePane::setTheme(const AppThemeData& theme)
{
    m_theme = theme;
    m_panel->setTheme(theme);
    m_noSelection->setTheme(theme);
    m_emptyConversation->setTheme(theme);
    const QColor onPrimary = QColor::fromRgba(theme.colorScheme.onPrimary);
    const QColor primary = QColor::fromRgba(theme.colorScheme.primary);
    m_newPromptButton->setIcon(app_icon::icon(u"add", onPrimary, 20));
    // Filled: the one primary action of the header.
    m_newPromptButton->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border: none; border-radius: 12px; }"
                       "QToolButton:hover { background: %2; }")
            .arg(primary.name(QColor::HexArgb), primary.lighter(112).name(QColor::HexArgb)));
    m_backButton->setIcon(
        app_icon::icon(u"arrow_back", QColor::fromRgba(theme.colorScheme.onSurface), 20));
    m_renameButton->setIcon(app_icon::icon(u"drive_file_rename_outline",
                                           QColor::fromRgba(appOnSurfaceVariantColor(theme)), 20));
    m_title->setTextStyle(titleStyle(theme));
    m_divider->setStyleSheet(QStringLiteral("background: %1;")
                                 .arg(QColor::fromRgba(theme.dividerColor).name(QColor::HexArgb)));
    scheduleRebuild();
}

void WorkspacePane::afterFrame(std::function<void()> step)
{
    QTimer::singleShot(0, this, std::move(step));
}

void WorkspacePane::scheduleRebuild()
{
    m_timelineLookChanged = true;
    scheduleRowsRebuild();
}

void WorkspacePane::scheduleRowsRebuild()
{
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    QMetaObject::invokeMethod(this, &WorkspacePane::rebuild, Qt::QueuedConnection);
}

void WorkspacePane::rebuild()
{
    m_rebuildQueued = false;
    const std::optional<QString> taskId = m_services.editor.selectedConversationId();
    if (!taskId) {
        showNoSelection();
        return;
    }
    const std::optional<std::optional<Conversation>>& row = m_queries->conversation(*taskId);
    if (!row || !*row) {
        showNoSelection();
        return;
    }
    showTask(**row);
}

void WorkspacePane::showNoSelection()
{
    m_scrollBuildState = {};
    reportScopes(WorkspacePaneShownTask{});
    m_scrollJobs.setScrollable(nullptr);
    m_pages->setCurrentWidget(m_noSelection);
}

void WorkspacePane::showTask(const Conversation& conversation)
{
    const QString& taskId = conversation.id;
    const QString title = paneTitleOf(conversation.title);
    m_backButton->setVisible(m_inputs.showsBackButton);
    m_title->setText(title);
    m_title->setHighlights(
        highlightsFor(WorkspaceQuickSearchService::conversationTitleEntryId(taskId), title));

    const auto& items = m_queries->dialogItems(taskId);
    static const std::vector<DialogListItem> none;
    const std::vector<DialogListItem>& prompts = items ? *items : none;
    const bool wanted = m_services.quickSearch.isVisible() && !m_composerSize.isExpanded;
    const std::vector<DialogQuickSearchScopeItem>* quickPrompts =
        m_queries->quickSearchScope(taskId, wanted);
    const QString notes = conversation.taskNotes.value_or(QString()).trimmed();

    const ComposerTextController& composer = m_services.editor.composer();
    reportScopes(WorkspacePaneShownTask{
        .conversationId = taskId,
        .title = title,
        .notes = notes,
        .prompts = &prompts,
        .quickSearchPrompts = wanted ? quickPrompts : nullptr,
        .composerText = composer.text(),
        .includesComposer = !m_composerSize.isInputMinimized,
    });
    buildBody(taskId, notes, prompts, items.has_value());
    updateComposer(taskId);
    m_pages->setCurrentWidget(m_taskPage);
}

void WorkspacePane::buildBody(const QString& conversationId, const QString& notes,
                              const std::vector<DialogListItem>& prompts, bool promptsLoaded)
{
    QList<DialogTimelineEntry> entries =
        buildDialogTimelineEntries(prompts, notes, m_inputs.taskNotesPlacement);
    const bool hasEntries = !entries.isEmpty();
    m_body->setVisible(!m_composerSize.isExpanded);
    if (!hasEntries) {
        m_scrollJobs.setScrollable(nullptr);
        m_body->setCurrentIndex(1);
    } else {
        DialogTimelineExtentResolver::Inputs inputs;
        inputs.metrics = DialogTimelineLayoutMetrics::fromTheme(m_theme);
        inputs.showCreationDate = !m_inputs.showsBackButton;
        inputs.isEffectivelyExpanded = [this](const DialogListItem& item) {
            return isEffectivelyExpanded(item);
        };
        inputs.isAttachmentsExpanded = [this](const QString& id) {
            return m_expandedAttachmentDialogIds.contains(id);
        };
        inputs.nowMs = m_services.clock.nowMs();

        DialogTimelineBinding binding;
        binding.conversationId = conversationId;
        if (const auto& context = m_services.editor.editorContext())
            binding.openDialogId = context->dialogId;
        binding.openDialogIsDropTarget =
            m_hoveredDropSurface == AttachmentDropSurface::selectedDialog;
        binding.isImportingAttachments = [this](const QString& id) {
            return m_attachmentImport->activity().isLoadingForDialog(id);
        };
        binding.watchAttachments = [this](const QString& id) {
            return m_services.attachments.watchAttachments(id);
        };
        binding.thumbnails = m_thumbnails;
        binding.showCreationDate = inputs.showCreationDate;
        binding.isPromptExpanded = [this](const QString& id) {
            return m_promptExpansion.isExpanded(id, m_inputs.showFullPromptByDefault);
        };
        binding.promptHighlights = [this](const DialogListItem& item) {
            return highlightsFor(WorkspaceQuickSearchService::dialogTextEntryId(item.dialog.id),
                                 dialogBodyText(item));
        };
        binding.notesHighlights = [this, conversationId](const QString& text) {
            return highlightsFor(
                WorkspaceSearchHighlightService::conversationNotesEntryId(conversationId), text);
        };
        binding.theme = m_theme;
        binding.promptTarget = normalizedTarget(m_inputs.promptTarget);
        binding.statusColors = StatusColorResolver::of(m_services.statusColors).palette();

        m_timeline->setEager(m_services.quickSearch.isVisible());
        // A save of the open prompt, once a key after a pause, must not measure and bind every
        // card again: only the entries whose rows changed are.
        const bool updated = !std::exchange(m_timelineLookChanged, false) &&
                             m_body->currentWidget() == m_timeline &&
                             m_timeline->updateEntries(conversationId, entries);
        if (!updated) {
            m_timeline->setContent(
                std::make_unique<DialogTimelineExtentResolver>(std::move(entries), inputs),
                std::move(binding));
        }
        m_scrollJobs.setScrollable(&m_timeline->scrollPosition());
        m_body->setCurrentWidget(m_timeline);
    }
    m_shownDialogIds.clear();
    for (const DialogListItem& item : prompts)
        m_shownDialogIds.insert(item.dialog.id);
    m_scrollBuildState = {
        .composerExpanded = m_composerSize.isExpanded,
        .hasEntries = hasEntries,
        .contentLoaded = promptsLoaded,
        .hasPrompt = [this](const QString& id) { return m_shownDialogIds.contains(id); },
    };
    m_scrollJobs.onBuild(m_scrollBuildState);
}

void WorkspacePane::reportScopes(const WorkspacePaneShownTask& shown)
{
    // A build never changes a service directly: the scopes go over after the frame, and only
    // when they differ from the ones handed over last.
    WorkspaceQuickSearchWorkspaceScope quick = quickSearchScopeOf(shown);
    if (m_reportedQuickSearchScope != quick) {
        m_reportedQuickSearchScope = quick;
        afterFrame([this, quick = std::move(quick)] {
            if (m_reportedQuickSearchScope == quick && !m_findScopeWithdrawn)
                m_services.quickSearch.updateWorkspaceScope(quick);
        });
    }
    WorkspaceSearchHighlightWorkspaceScope highlight = searchHighlightScopeOf(shown);
    if (m_reportedHighlightScope != highlight) {
        m_reportedHighlightScope = highlight;
        afterFrame([this, highlight = std::move(highlight)] {
            if (m_reportedHighlightScope == highlight)
                m_services.searchHighlights.updateWorkspaceScope(highlight);
        });
    }
}

void WorkspacePane::setFindScopeWithdrawn(bool withdrawn)
{
    if (withdrawn == m_findScopeWithdrawn)
        return;
    m_findScopeWithdrawn = withdrawn;
    if (withdrawn)
        m_services.quickSearch.clearWorkspaceScope();
    else if (m_reportedQuickSearchScope)
        m_services.quickSearch.updateWorkspaceScope(*m_reportedQuickSearchScope);
}

QList<TextMatchHighlight> WorkspacePane::highlightsFor(const QString& entryId,
                                                       const QString& text) const
{
    return resolvedEntryHighlights(entryId, m_services.quickSearch, m_services.searchHighlights,
                                   text);
}

bool WorkspacePane::isEffectivelyExpanded(const DialogListItem& item) const
{
    const bool expanded =
        m_promptExpansion.isExpanded(item.dialog.id, m_inputs.showFullPromptByDefault);
    if (expanded)
        return true;
    return dialogHasEffectivelyExpandedPrompt(
        false, item,
        highlightsFor(WorkspaceQuickSearchService::dialogTextEntryId(item.dialog.id),
                      dialogBodyText(item)));
}

void WorkspacePane::onEditorChanged()
{
    const ConversationEditorService& editor = m_services.editor;
    const std::optional<QString> taskId = editor.selectedConversationId();
    std::optional<QString> dialogId;
    if (const auto& context = editor.editorContext())
        dialogId = context->dialogId;
    const bool openedAsAsked = taskId && taskId == m_lastSeenConversationId && dialogId &&
                               dialogId != m_lastSeenDialogId &&
                               dialogId == editor.requestedDialogId();
    if (taskId && taskId != m_lastSeenConversationId) {
        m_lastSeenConversationId = taskId;
        m_lastSeenDialogId = dialogId;
        m_scrollJobs.dropReveal();
        m_promptExpansion.clear();
        m_expandedAttachmentDialogIds.clear();
        m_hoveredDropSurface.reset();
        if (!m_inputs.rememberComposerSize)
            m_composerSize.resetToDefaultSize();
        // Whatever selected it (a tile, the new-task dialog, a chord), the next keys are the
        // task's next prompt.
        focusComposerInput();
        scheduleRebuild();
        return;
    }
    m_lastSeenConversationId = taskId;
    // The same prompt stays open (its save state or counts changed): the timeline keeps its look.
    if (dialogId == m_lastSeenDialogId) {
        scheduleRowsRebuild();
        return;
    }
    m_lastSeenDialogId = dialogId;
    m_scrollJobs.keepRevealOnlyFor(dialogId);
    m_hoveredDropSurface.reset();
    scheduleRebuild();
    if (openedAsAsked) {
        const QString& text = editor.composer().text();
        const bool included = !m_composerSize.isInputMinimized;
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
        // The list switches between its lazy and eager form; the offset stays where it was.
        if (m_timeline->scrollPosition().hasScrollPosition())
            m_scrollJobs.setPendingOffset(m_timeline->scrollPosition().scrollOffset());
    }
    scheduleRebuild();
}

void WorkspacePane::requestDialogTimelineReveal(const QString& dialogId)
{
    m_scrollJobs.requestReveal(dialogId);
    scheduleRebuild();
}

void WorkspacePane::restoreDialogTimelineOffset(qreal offset)
{
    m_scrollJobs.dropReveal();
    m_scrollJobs.setPendingOffset(offset > 0 ? std::optional<qreal>(offset) : std::nullopt);
    scheduleRebuild();
}

void WorkspacePane::togglePromptExpanded(const QString& dialogId)
{
    m_promptExpansion.toggle(dialogId);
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
    if (m_header->isVisible())
        return m_header;
    return m_composer->isVisible() ? m_composer : nullptr;
}

void WorkspacePane::openDialogForEditing(const QString& dialogId)
{
    m_composerSize.restoreToNormalSizeIfMinimized();
    m_services.editor.openDialogForEditing(dialogId);
    focusComposerInput();
    scheduleRebuild();
}

void WorkspacePane::revealAndFocusComposer()
{
    revealAndFocusComposerAt(std::nullopt);
}

void WorkspacePane::revealAndFocusComposerAt(std::optional<qsizetype> sourceOffset)
{
    m_composerSize.restoreToNormalSizeIfMinimized();
    if (sourceOffset)
        m_services.editor.moveComposerCaretTo(*sourceOffset);
    focusComposerInput();
    scheduleRebuild();
}

void WorkspacePane::focusComposerInput()
{
    afterFrame([this] {
        if (QWidget* input = composerInput())
            input->setFocus(Qt::OtherFocusReason);
    });
}

bool WorkspacePane::hasComposerFocus() const
{
    const QWidget* input = composerInput();
    return input && input->hasFocus();
}

WorkspacePaneViewState WorkspacePane::captureViewState(const std::optional<QString>& conversationId,
                                                       const std::optional<QString>& dialogId) const
{
    WorkspacePaneViewState state;
    state.selectedConversationId = conversationId;
    state.selectedDialogId = dialogId;
    state.isComposerExpanded = m_composerSize.isExpanded;
    state.isInputMinimized = m_composerSize.isInputMinimized;
    state.composerBodyHeightOverride = m_composerSize.bodyHeightOverride;
    if (conversationId) {
        TimelineScrollPosition& position = m_timeline->scrollPosition();
        state.dialogListOffset = position.hasScrollPosition()
                                     ? position.scrollOffset()
                                     : m_scrollJobs.pendingOffset().value_or(0);
        state.expandedPromptDialogIds = m_promptExpansion.overrideDialogIds();
        state.expandedAttachmentDialogIds = QStringList(m_expandedAttachmentDialogIds.cbegin(),
                                                        m_expandedAttachmentDialogIds.cend());
    }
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
    m_composerSize.isExpanded = viewState.isComposerExpanded;
    m_composerSize.isInputMinimized = viewState.isInputMinimized;
    m_composerSize.bodyHeightOverride = viewState.composerBodyHeightOverride;
    m_promptExpansion.replaceAll(viewState.expandedPromptDialogIds);
    m_expandedAttachmentDialogIds = QSet<QString>(viewState.expandedAttachmentDialogIds.cbegin(),
                                                  viewState.expandedAttachmentDialogIds.cend());
    m_hoveredDropSurface.reset();
    m_scrollJobs.dropReveal();
    m_scrollJobs.setPendingOffset(viewState.dialogListOffset > 0
                                      ? std::optional<qreal>(viewState.dialogListOffset)
                                      : std::nullopt);
    scheduleRebuild();
}

void WorkspacePane::revealQuickSearchMatch(const WorkspaceQuickSearchMatch& match)
{
    switch (match.target) {
    case WorkspaceQuickSearchTarget::dialogText:
        if (match.dialogId)
            m_timeline->revealQuickSearchMatch(*match.dialogId, match.range);
        return;
    case WorkspaceQuickSearchTarget::composerText:
        m_services.editor.selectComposerTextRange(match.range.start, match.range.end);
        revealComposerRange(match.range);
        return;
    default:
        // The sidebar and notepad mode reveal their own matches.
        return;
    }
}

void WorkspacePane::startNewPrompt()
{
    m_services.editor.startNewDialogInSelectedConversation();
    if (const auto& context = m_services.editor.editorContext())
        requestDialogTimelineReveal(context->dialogId);
    m_composerSize.restoreToNormalSizeIfMinimized();
    focusComposerInput();
    scheduleRebuild();
}

QWidget* WorkspacePane::composerInput() const
{
    return m_composer->isVisible() ? m_composer->editor() : nullptr;
}

QWidget* WorkspacePane::composerCopyAnchor() const
{
    QWidget* button = m_composer->copyButton();
    if (button && button->isVisible())
        return button;
    return m_composer->isVisible() ? m_composer : nullptr;
}

QWidget* WorkspacePane::promptCopyAnchor(const QString& dialogId) const
{
    QWidget* card = m_timeline->cardFor(dialogId);
    return card && card->isVisible() ? card : m_header;
}

void WorkspacePane::revealComposerRange(const TextRange& range)
{
    m_composerViewController->revealRange(range);
}

void WorkspacePane::handleComposerQuickSearchTextEdited(const QString& text)
{
    const std::optional<QString>& taskId = m_services.editor.selectedConversationId();
    if (!taskId)
        return;
    m_services.quickSearch.trackComposerTextEdit(text, *taskId);
    m_services.searchHighlights.trackComposerTextEdit(text, *taskId);
}

void WorkspacePane::applyComposerResize(const ComposerResizeResult& result)
{
    m_composerSize.applyResize(result);
    scheduleRebuild();
}

void WorkspacePane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The composer's sizes follow the height the pane offers.
    scheduleRebuild();
}

void WorkspacePane::updateComposer(const QString& conversationId)
{
    const ConversationEditorService& editor = m_services.editor;
    const std::optional<EditorContext>& context = editor.editorContext();
    const std::optional<Dialog> row =
        m_queries->openDialog(context ? std::optional<QString>(context->dialogId) : std::nullopt);
    // The room below the header: the page less the header, the divider and their layout.
    const qreal available =
        std::max(0, m_taskPage->height() - m_header->sizeHint().height() - m_divider->height());
    ComposerPanelInputs inputs;
    inputs.conversationId = conversationId;
    inputs.availableHeight = available;
    inputs.defaultBodyHeight = ComposerSizeState::defaultBodyHeight(available);
    inputs.isDropTargetHovered = m_hoveredDropSurface == AttachmentDropSurface::composer;
    inputs.isExpanded = m_composerSize.isExpanded;
    inputs.isInputMinimized = m_composerSize.isInputMinimized;
    inputs.bodyHeightOverride = m_composerSize.bodyHeightOverride;
    inputs.hintText = composerHintText(context && context->mode == EditorMode::editExistingDialog);
    inputs.versionLabel =
        composerVersionLabel(row, context ? context->originalVersionNumber : std::nullopt);
    inputs.updatedLabel =
        composerUpdatedLabel(row, context && context->isPersisted, m_services.clock.nowMs());
    inputs.saveState = editor.composerSaveState();
    inputs.tagNames = editor.currentTagNames();
    const std::optional<QString> dialogId =
        context ? std::optional<QString>(context->dialogId) : std::nullopt;
    inputs.attachmentCount = composerAttachmentCount(dialogId);
    inputs.isImportingAttachments =
        dialogId && m_attachmentImport->activity().isLoadingForDialog(*dialogId);
    inputs.promptTarget = normalizedTarget(m_inputs.promptTarget);
    inputs.theme = m_theme;
    inputs.highlights = highlightsFor(WorkspaceQuickSearchService::composerEntryId(conversationId),
                                      editor.composer().text());
    m_composer->setInputs(inputs);
    m_composer->setVisible(context.has_value());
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
    if (m_services.showToast)
        m_services.showToast(message, tone);
}

void WorkspacePane::saveVersionCheckpoint()
{
    m_services.editor.saveVersion();
    focusComposerInput();
}

void WorkspacePane::openTagEditor()
{
    if (m_services.editor.editorContext() && m_composer->isVisible())
        m_composer->showTagEditor();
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
    // Stays until another task is selected or a view state is restored.
    m_expandedAttachmentDialogIds.insert(dialogId);
    scheduleRebuild();
}

bool WorkspacePane::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick && watched->isWidgetType() &&
        (watched == m_title || m_title->isAncestorOf(static_cast<QWidget*>(watched)))) {
        showRenameConversationDialog();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void WorkspacePane::toggleComposerMinimized()
{
    m_composerSize.toggleInputMinimized();
    scheduleRebuild();
}

void WorkspacePane::toggleComposerExpanded()
{
    m_composerSize.toggleExpanded();
    scheduleRebuild();
}

std::optional<AttachmentDropSurface>
WorkspacePane::resolveAttachmentDropSurface(const QPoint& global) const
{
    if (const auto& context = m_services.editor.editorContext()) {
        if (containsGlobalPoint(m_timeline->cardFor(context->dialogId), global))
            return AttachmentDropSurface::selectedDialog;
    }
    if (containsGlobalPoint(m_composer, global))
        return AttachmentDropSurface::composer;
    return std::nullopt;
}

void WorkspacePane::setHoveredAttachmentDropSurface(std::optional<AttachmentDropSurface> surface)
{
    if (surface == m_hoveredDropSurface)
        return;
    m_hoveredDropSurface = surface;
    scheduleRebuild();
}

void WorkspacePane::setUpAttachmentImport()
{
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
                    if (QWidget* input = composerInput())
                        input->setFocus(Qt::OtherFocusReason);
                    focusComposerInput();
                },
        },
        this);
    connect(&activity, &AttachmentImportActivity::changed, this, &WorkspacePane::scheduleRebuild);
    connect(m_composer, &ComposerPanel::attachRequested, this,
            [this] { m_attachmentImport->importPickedFiles(true); });
    // The composer's text field takes drops of its own; files dropped on it are attachments.
    m_dropTarget->interceptFileDrags(m_composer->editor()->viewport());
}

int WorkspacePane::composerAttachmentCount(const std::optional<QString>& dialogId)
{
    const std::vector<Attachment>* rows = m_queries->openDialogAttachments(dialogId);
    if (!rows)
        return 0;
    return int(std::count_if(rows->begin(), rows->end(), [](const Attachment& row) {
        return row.sourceType != std::optional<QString>(QStringLiteral("photo_picker"));
    }));
}

void WorkspacePane::attachFiles()
{
    m_attachmentImport->importPickedFiles(hasComposerFocus());
}

void WorkspacePane::attachPhoto()
{
    m_attachmentImport->importPickedPhoto(hasComposerFocus());
}

} // namespace vellora
