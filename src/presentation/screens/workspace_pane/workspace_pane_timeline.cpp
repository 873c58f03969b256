/*
 * Keeps the selected task's body as a stacked widget with two pages: the prompt timeline, and a
 * holder for the empty-conversation hint. Each call to build turns prompts and notes into timeline
 * entries. It then either updates only the changed rows of the shown timeline, or hands the
 * timeline a fresh extent resolver and a binding whose callbacks read this object's expansion
 * sets, services and theme when they run. After every build, and every time the timeline's layout
 * changes, the last build state is passed to the scroll jobs. The scroll jobs run their steps
 * through a zero-delay timer and act on the timeline's scroll position. captureInto and restore
 * move the offset and expansions in and out of a saved view state, and forgetTask drops them.
 */
#include "presentation/screens/workspace_pane/workspace_pane_timeline.h"

#include "presentation/screens/workspace_pane/dialog_card.h"
#include "presentation/screens/workspace_pane/dialog_timeline.h"
#include "presentation/screens/workspace_pane/dialog_timeline_view.h"
#include "presentation/screens/workspace_pane/workspace_pane_services.h"

#include "application/services/conversation_editor_service.h"
#include "application/services/workspace_quick_search_service.h"
#include "application/services/workspace_search_highlight_service.h"
#include "core/utils/clock.h"
#include "domain/models/workspace_view_state.h"
#include "infrastructure/repositories/attachment_repository.h"
#include "presentation/status_colors/status_color_resolver.h"
#include "presentation/theme/app_theme_data.h"
#include "presentation/widgets/entry_highlights.h"
#include "presentation/widgets/workspace_conversation_empty_state.h"

#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace vellora {

namespace {

// Prompt cards, notes and the expansion check all get their highlights here, so each asks the
// quick search and the search-highlight services in the same way for a given entry id and text.
QList<TextMatchHighlight> paneTimelineHighlights(const WorkspacePaneServices& services,
                                                 const QString& entryId, const QString& text)
{
    return resolvedEntryHighlights(entryId, services.quickSearch, services.searchHighlights, text);
}

} // namespace

// The scroll jobs get a scheduler that posts each step through a zero-delay single-shot timer tied
// to this object. A step therefore runs after the current call returns, and it is dropped if this
// object is destroyed first.
WorkspacePaneTimeline::WorkspacePaneTimeline(const WorkspacePaneServices& services,
                                             const WorkspacePaneInputs& inputs,
                                             const AppThemeData& theme,
                                             AttachmentThumbnailLoader* thumbnails,
                                             WorkspacePaneTimelineView view, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_inputs(inputs)
    , m_theme(theme)
    , m_thumbnails(thumbnails)
    , m_view(std::move(view))
    , m_scrollJobs(
          [this](std::function<void()> step) { QTimer::singleShot(0, this, std::move(step)); })
{
    // The stack and its pages are created without parents; addWidget reparents the pages to the
    // stack, and the pane that takes body() owns the stack.
    m_body = new QStackedWidget;
    m_timeline = new DialogTimelineView(services.clock);
    m_emptyHolder = new QWidget;
    // The holder gets its layout now because emptyConversationPage later adds the hint through
    // layout(), which would be null without it.
    auto* emptyLayout = new QVBoxLayout(m_emptyHolder);
    emptyLayout->setContentsMargins(18, 18, 18, 18);
    // Page order matters: the timeline is index 0 and the empty holder is index 1, which build
    // selects with setCurrentIndex(1).
    m_body->addWidget(m_timeline);
    m_body->addWidget(m_emptyHolder);

    // The scroll jobs act on the timeline's position from the start; build sets this to null while
    // the empty page shows and back again when the timeline shows.
    m_scrollJobs.setScrollable(&m_timeline->scrollPosition());
    m_scrollJobs.onRevealFinished = [this] {
        emit revealFinished();
    };
    // Scrolling done by the user is passed on, so the scroll jobs know the position was moved by
    // hand.
    connect(m_timeline, &DialogTimelineView::userScrolled, this,
            [this] { m_scrollJobs.userScrolled(); });
    // A step waiting for the list to be laid out, or for content to reach its offset, tries
    // again; the body is not built again for it.
    connect(m_timeline, &DialogTimelineView::layoutChanged, this,
            [this] { m_scrollJobs.onBuild(m_scrollBuildState); });
}

WorkspacePaneTimeline::~WorkspacePaneTimeline() = default;

QWidget* WorkspacePaneTimeline::body() const
{
    return m_body;
}

// Only the empty state is restyled here. The timeline reads the theme from m_theme at each build,
// and only a build after markLookChanged binds every card again with it.
void WorkspacePaneTimeline::setTheme(const AppThemeData& theme)
{
    if (m_emptyConversation)
        m_emptyConversation->setTheme(theme);
}

WorkspaceConversationEmptyState& WorkspacePaneTimeline::emptyConversationPage()
{
    // Built when first shown: the body shows nothing until the task's prompts arrive, so a start
    // on a task with prompts never needs it.
    if (!m_emptyConversation) {
        m_emptyConversation = new WorkspaceConversationEmptyState(
            WorkspaceConversationEmptyStateVariant::emptyConversation);
        m_emptyConversation->setTheme(m_theme);
        // The layout reparents the hint to the holder, which owns it from then on; the pointer is
        // kept so later builds only show or hide it.
        m_emptyHolder->layout()->addWidget(m_emptyConversation);
    }
    return *m_emptyConversation;
}

// Picks the page and feeds the scroll jobs. For example, prompts not yet loaded leave the blank
// holder showing with the hint hidden. Loaded prompts that give no entries show the hint. Any
// entries show the timeline. The scroll state is set and passed on in every case.
void WorkspacePaneTimeline::build(const QString& conversationId, const QString& notes,
                                  const std::vector<DialogListItem>& prompts, bool promptsLoaded)
{
    QList<DialogTimelineEntry> entries =
        buildDialogTimelineEntries(prompts, notes, m_inputs.taskNotesPlacement);
    // Entries count only once the prompts have loaded, so nothing from an unloaded list reaches
    // the timeline.
    const bool hasEntries = promptsLoaded && !entries.isEmpty();
    const bool composerExpanded = m_view.isComposerExpanded();
    // The body is hidden rather than skipped while the composer is expanded: it is still built,
    // and the scroll state records the expansion.
    m_body->setVisible(!composerExpanded);
    if (!hasEntries) {
        // With no timeline on show, the scroll jobs get no position to move.
        m_scrollJobs.setScrollable(nullptr);
        // Until the task's prompts have arrived the body shows nothing: neither the cards of the
        // task shown before nor the hint of a task without prompts.
        if (promptsLoaded)
            emptyConversationPage().show();
        else if (m_emptyConversation)
            m_emptyConversation->hide();
        m_body->setCurrentIndex(1);
    } else {
        // The inputs drive how tall each entry is measured. The binding below drives how each card
        // is filled.
        DialogTimelineExtentResolver::Inputs inputs;
        inputs.metrics = DialogTimelineLayoutMetrics::fromTheme(m_theme);
        // The creation date shows only when the pane has no back button. The binding copies the
        // same value, so measuring and binding agree.
        inputs.showCreationDate = !m_inputs.showsBackButton;
        // Measured height follows isEffectivelyExpanded, which also consults search highlights,
        // not just the stored expansion.
        inputs.isEffectivelyExpanded = [this](const DialogListItem& item) {
            return isEffectivelyExpanded(item);
        };
        inputs.isAttachmentsExpanded = [this](const QString& id) {
            return m_expandedAttachmentDialogIds.contains(id);
        };
        // The time is read once per build, so every extent in this build is computed against the
        // same moment.
        inputs.nowMs = m_services.clock.nowMs();

        DialogTimelineBinding binding;
        binding.conversationId = conversationId;
        // With no editor context, openDialogId stays empty and no card counts as open.
        if (const auto& context = m_services.editor.editorContext())
            binding.openDialogId = context->dialogId;
        binding.openDialogIsDropTarget = m_view.isOpenDialogDropTarget();
        binding.isImportingAttachments = m_view.isImportingAttachments;
        binding.watchAttachments = [this](const QString& id) {
            return m_services.attachments.watchAttachments(id);
        };
        binding.thumbnails = m_thumbnails;
        binding.showCreationDate = inputs.showCreationDate;
        binding.isPromptExpanded = [this](const QString& id) {
            return m_promptExpansion.isExpanded(id, m_inputs.showFullPromptByDefault);
        };
        binding.promptHighlights = [this](const DialogListItem& item) {
            return paneTimelineHighlights(
                m_services, WorkspaceQuickSearchService::dialogTextEntryId(item.dialog.id),
                dialogBodyText(item));
        };
        // conversationId is captured by value because the binding keeps this callback after the
        // call returns.
        binding.notesHighlights = [this, conversationId](const QString& text) {
            return paneTimelineHighlights(
                m_services,
                WorkspaceSearchHighlightService::conversationNotesEntryId(conversationId), text);
        };
        binding.theme = m_theme;
        binding.promptTarget = normalizedTarget(m_inputs.promptTarget);
        binding.statusColors = StatusColorResolver::of(m_services.statusColors).palette();

        // The timeline's eager mode follows the quick search's visibility on each build;
        // keepOffset exists for the moment it switches.
        m_timeline->setEager(m_services.quickSearch.isVisible());
        // A save of the open prompt, once a key after a pause, must not measure and bind every
        // card again: only the entries whose rows changed are.
        const bool updated = !std::exchange(m_lookChanged, false) &&
                             m_body->currentWidget() == m_timeline &&
                             m_timeline->updateEntries(conversationId, entries);
        // entries and binding are moved into the timeline only on this path, after updateEntries
        // has had its look at entries.
        if (!updated) {
            m_timeline->setContent(
                std::make_unique<DialogTimelineExtentResolver>(std::move(entries), inputs),
                std::move(binding));
        }
        // Set again because an earlier build with no entries may have cleared it.
        m_scrollJobs.setScrollable(&m_timeline->scrollPosition());
        m_body->setCurrentWidget(m_timeline);
    }
    // Refilled from every prompt passed in, even when they are not loaded or give no entries.
    // hasPrompt reads the set when it is asked, so for prompts "a" and "b", hasPrompt("a") is true
    // and hasPrompt("c") is false.
    m_shownDialogIds.clear();
    for (const DialogListItem& item : prompts)
        m_shownDialogIds.insert(item.dialog.id);
    // Stored so that the layoutChanged handler can give the scroll jobs the same state again.
    m_scrollBuildState = {
        .composerExpanded = composerExpanded,
        .hasEntries = hasEntries,
        .contentLoaded = promptsLoaded,
        .hasPrompt = [this](const QString& id) { return m_shownDialogIds.contains(id); },
    };
    m_scrollJobs.onBuild(m_scrollBuildState);
}

// The timeline page and its content are left as they are; only the scroll jobs lose their state
// and their target.
void WorkspacePaneTimeline::clear()
{
    m_scrollBuildState = {};
    m_scrollJobs.setScrollable(nullptr);
}

void WorkspacePaneTimeline::togglePromptExpanded(const QString& dialogId)
{
    m_promptExpansion.toggle(dialogId);
}

// Inserting an id already in the set changes nothing. The set is read through
// isAttachmentsExpanded at the next build.
void WorkspacePaneTimeline::showAllAttachments(const QString& dialogId)
{
    // Stays until another task is selected or a view state is restored.
    m_expandedAttachmentDialogIds.insert(dialogId);
}

// The pending offset and the last scroll state are kept; only the reveal and both expansion sets
// go.
void WorkspacePaneTimeline::forgetTask()
{
    m_scrollJobs.dropReveal();
    m_promptExpansion.clear();
    m_expandedAttachmentDialogIds.clear();
}

// The saved offset is the live position when the list has one, otherwise the offset still waiting
// to be applied, otherwise 0. For example, right after restore(…240…) and before the rows are in,
// 240 is saved again rather than lost.
void WorkspacePaneTimeline::captureInto(WorkspacePaneViewState& state) const
{
    TimelineScrollPosition& position = m_timeline->scrollPosition();
    state.dialogListOffset = position.hasScrollPosition()
                                 ? position.scrollOffset()
                                 : m_scrollJobs.pendingOffset().value_or(0);
    state.expandedPromptDialogIds = m_promptExpansion.overrideDialogIds();
    state.expandedAttachmentDialogIds =
        QStringList(m_expandedAttachmentDialogIds.cbegin(), m_expandedAttachmentDialogIds.cend());
}

// An offset of zero or less leaves no pending offset, so the list starts wherever the scroll jobs
// leave it. An offset of 240 waits until the rows can reach it.
void WorkspacePaneTimeline::restore(const WorkspacePaneViewState& viewState)
{
    m_promptExpansion.replaceAll(viewState.expandedPromptDialogIds);
    m_expandedAttachmentDialogIds = QSet<QString>(viewState.expandedAttachmentDialogIds.cbegin(),
                                                  viewState.expandedAttachmentDialogIds.cend());
    // A reveal from before is dropped first, so it does not run alongside the restored offset.
    m_scrollJobs.dropReveal();
    m_scrollJobs.setPendingOffset(viewState.dialogListOffset > 0
                                      ? std::optional<qreal>(viewState.dialogListOffset)
                                      : std::nullopt);
}

// Same offset rule as restore, but expansions are left untouched.
void WorkspacePaneTimeline::restoreOffset(qreal offset)
{
    m_scrollJobs.dropReveal();
    m_scrollJobs.setPendingOffset(offset > 0 ? std::optional<qreal>(offset) : std::nullopt);
}

// With no scroll position yet, any pending offset stays as it is.
void WorkspacePaneTimeline::keepOffset()
{
    if (m_timeline->scrollPosition().hasScrollPosition())
        m_scrollJobs.setPendingOffset(m_timeline->scrollPosition().scrollOffset());
}

// A prompt is expanded when its stored or default expansion says so. Otherwise the answer is left
// to dialogHasEffectivelyExpandedPrompt with false and the prompt's current highlights, so with no
// stored expansion the highlights decide.
bool WorkspacePaneTimeline::isEffectivelyExpanded(const DialogListItem& item) const
{
    const bool expanded =
        m_promptExpansion.isExpanded(item.dialog.id, m_inputs.showFullPromptByDefault);
    if (expanded)
        return true;
    return dialogHasEffectivelyExpandedPrompt(
        false, item,
        paneTimelineHighlights(m_services,
                               WorkspaceQuickSearchService::dialogTextEntryId(item.dialog.id),
                               dialogBodyText(item)));
}

} // namespace vellora
