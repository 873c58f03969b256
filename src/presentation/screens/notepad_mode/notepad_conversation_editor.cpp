/*
 * Shows one task's prompts as a list. The open prompt is a full-height editor row, and the other
 * prompts are collapsed rows. The list is kept in step with the editing service, a worker query
 * and find-in-view. setInputs() creates the document tracker on its first call, starts the query
 * for a new task and works out the active prompt. Every later change, whether a delivered list, an
 * editor change or a failed load, ends in rebuild(). rebuild() builds the timeline, repositions
 * the list and refreshes highlights. The list gets row extents, kinds, widgets and bindings from
 * childExtent(), childKind(), createRow() and bindRow(). Restoring the active prompt's scroll
 * place and reporting the find-in-view scope both run queued, after the current turn.
 */
#include "presentation/screens/notepad_mode/notepad_conversation_editor.h"

#include "application/services/composer_text_controller.h"
#include "application/services/conversation_editor_service.h"
#include "application/services/workspace_quick_search_service.h"
#include "infrastructure/database/sql/worker_watched_query.h"
#include "infrastructure/repositories/dialog_repository.h"
#include "presentation/notepad/notepad_document_tracker.h"
#include "presentation/notepad/notepad_quick_search.h"
#include "presentation/screens/notepad_mode/notepad_timeline_rows.h"
#include "presentation/screens/workspace_pane/prompt_menus.h"
#include "presentation/status_colors/status_color_resolver.h"
#include "presentation/widgets/composer_text_editor.h"
#include "presentation/widgets/entry_highlights.h"

#include <QHideEvent>
#include <QLabel>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace vellora {

namespace {

// childKind() answers these kinds and createRow() builds by them. bindRow() relies on the kind
// matching the entry when it casts the row.
enum RowKind
{
    collapsedKind = 0,
    activeKind = 1,
};

// Restores that find no entry try again this often before they give up.
constexpr int restoreRetries = 3;

} // namespace

// --- the handle -------------------------------------------------------------------------------

std::optional<QRect> NotepadConversationEditorController::activePromptAnchorRect() const
{
    // Each forwarding call on the handle answers nothing, or does nothing, while no editor is
    // attached.
    return m_editor ? m_editor->activePromptAnchorRect() : std::nullopt;
}

std::optional<QString> NotepadConversationEditorController::activeDialogId() const
{
    return m_editor ? m_editor->activeDialogId() : std::nullopt;
}

void NotepadConversationEditorController::revealQuickSearchMatch(
    const WorkspaceQuickSearchMatch& match)
{
    if (m_editor)
        m_editor->revealQuickSearchMatch(match);
}

void NotepadConversationEditorController::attach(NotepadConversationEditor& editor)
{
    // The handle holds one editor at a time; attaching replaces any earlier editor without telling
    // it.
    m_editor = &editor;
}

void NotepadConversationEditorController::detach(const NotepadConversationEditor& editor)
{
    // This clears only when this editor is the attached one. An editor destroyed after another
    // took over therefore leaves the newer link alone.
    if (m_editor == &editor)
        m_editor = nullptr;
}

// --- the editor -------------------------------------------------------------------------------

NotepadConversationEditor::NotepadConversationEditor(ConversationEditorService& editorService,
                                                     const DialogRepository& dialogs,
                                                     WorkspaceQuickSearchService& quickSearch,
                                                     Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_editorService(editorService)
    , m_dialogs(dialogs)
    , m_quickSearch(quickSearch)
    , m_clock(clock)
    , m_viewController(std::make_unique<ComposerTextEditorViewController>())
    , m_list(new ExactExtentListView(clock, this))
    , m_failure(new QLabel(QStringLiteral("Unable to load prompts."), this))
{
    setObjectName(QStringLiteral("notepadConversationEditor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    layout->addWidget(m_failure);
    m_list->setObjectName(QStringLiteral("notepadDialogTimeline"));
    m_list->setFrameShape(QFrame::NoFrame);
    // The rows above and below the open prompt scroll in with the wheel; a bar would stand beside
    // the minimap and narrow the editor.
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->hide();
    // The default menu reads m_theme and m_statusColors each time it opens, so later setTheme()
    // and setStatusColors() calls reach it.
    m_statusMenu = [this](QWidget& view, const QPoint& at, const QString& current,
                          std::function<void(const QString&)> onChosen) {
        showDialogStatusMenu(view, at, current, m_theme, m_statusColors, std::move(onChosen));
    };
    connect(&editorService, &ConversationEditorService::changed, this,
            &NotepadConversationEditor::handleEditorChanged);
    // The visibility is recorded now so handleQuickSearchChanged() can tell a show or hide apart
    // from other changes.
    m_quickSearchVisible = quickSearch.isVisible();
    connect(&quickSearch, &WorkspaceQuickSearchService::changed, this,
            &NotepadConversationEditor::handleQuickSearchChanged);
}

NotepadConversationEditor::~NotepadConversationEditor()
{
    if (m_controller)
        m_controller->detach(*this);
    // Quietly: the views that take over report their own texts.
    if (m_reportedScope)
        m_quickSearch.clearWorkspaceScope(false);
    // The rows refer to the tracker and the view controller: they go while both still exist.
    delete m_list;
}

// Out of line: turning the guarded pointer into a plain one needs the entry's whole type.
NotepadActiveDialogEntry* NotepadConversationEditor::activeEntry() const
{
    return m_activeEntry;
}

void NotepadConversationEditor::setInputs(const NotepadConversationEditorInputs& inputs)
{
    // Inputs without a composer are ignored entirely.
    if (!inputs.composer)
        return;
    // Both flags compare against the old inputs, so they are worked out before m_inputs is
    // overwritten. otherTask is true on the first call and whenever the task changes.
    // otherComposer can only be true on later calls.
    const bool otherTask = !m_document || inputs.conversationId != m_inputs.conversationId;
    const bool otherComposer = m_document && inputs.composer != m_inputs.composer;
    m_inputs = inputs;
    if (!m_document) {
        // The tracker is created once and lives with the editor; later composers are swapped into
        // it. The list gets its source only now, because createRow() needs the tracker.
        m_document = std::make_unique<NotepadDocumentTracker>(*inputs.composer, m_clock);
        connect(m_document.get(), &NotepadDocumentTracker::caretPositionReported, this,
                &NotepadConversationEditor::caretPositionChanged);
        // Typing moves the matches find-in-view holds; it never searches the text again.
        connect(m_document.get(), &NotepadDocumentTracker::textEdited, this,
                [this](const QString& text) {
                    m_quickSearch.trackComposerTextEdit(text, m_inputs.conversationId);
                });
        m_list->setSource(this);
    } else if (otherComposer) {
        m_document->setComposer(*inputs.composer);
        if (m_activeEntry)
            m_activeEntry->setComposer(*inputs.composer);
    }
    if (otherTask) {
        // A new task drops the reported scope, so the next report is sent even if it equals the
        // old one. It also starts a new query for the task's prompts.
        m_reportedScope.reset();
        watchDialogs();
    }
    const std::optional<QString> active = activeDialogIdFromService();
    // changeActiveDialog() saves the old prompt's scroll place before the id changes.
    if (active != m_activeDialogId)
        changeActiveDialog(active);
    if (m_activeEntry && m_activeEntry->textField())
        m_activeEntry->textField()->setReadOnly(inputs.readOnly);
    rebuild();
}

void NotepadConversationEditor::setTheme(const AppThemeData& theme)
{
    m_theme = theme;
    if (m_activeEntry)
        m_activeEntry->setTheme(theme);
    QPalette colours = m_failure->palette();
    colours.setColor(QPalette::WindowText, QColor::fromRgba(theme.hintColor));
    m_failure->setPalette(colours);
    m_list->childrenChanged();
}

void NotepadConversationEditor::setController(NotepadConversationEditorController* controller)
{
    // Setting the same controller again does nothing. Otherwise the old controller lets go before
    // the new one attaches, so this editor is attached to at most one controller.
    if (controller == m_controller)
        return;
    if (m_controller)
        m_controller->detach(*this);
    m_controller = controller;
    if (m_controller)
        m_controller->attach(*this);
}

void NotepadConversationEditor::setStatusColors(const StatusColorPalette& palette)
{
    m_statusColors = palette;
    m_list->childrenChanged();
}

void NotepadConversationEditor::setScreenKeyFilter(
    std::function<bool(const QKeyEvent&)> leavesToScreen)
{
    m_leavesToScreen = std::move(leavesToScreen);
    // The filter reaches an existing entry here, and createRow() passes it to entries built later.
    // An empty filter is not pushed to an existing field.
    if (m_activeEntry && m_activeEntry->textField() && m_leavesToScreen)
        m_activeEntry->textField()->setScreenKeyFilter(m_leavesToScreen);
}

const NotepadCaretPosition& NotepadConversationEditor::caretPosition() const
{
    // Before the first setInputs() there is no tracker, so a default-constructed position is
    // answered.
    static const NotepadCaretPosition start;
    return m_document ? m_document->caretPosition() : start;
}

bool NotepadConversationEditor::showsLoadFailure() const
{
    return m_loadFailed;
}

std::optional<QRect> NotepadConversationEditor::activePromptAnchorRect() const
{
    // The rect is the header's, in global coordinates. Nothing is answered while there is no entry
    // or it is hidden.
    if (!m_activeEntry || !m_activeEntry->isVisible())
        return std::nullopt;
    const QWidget* header = m_activeEntry->header();
    return QRect(header->mapToGlobal(QPoint(0, 0)), header->size());
}

void NotepadConversationEditor::focusTextField()
{
    if (m_activeEntry && m_activeEntry->textField())
        m_activeEntry->textField()->setFocus(Qt::OtherFocusReason);
}

// --- which prompt is active -------------------------------------------------------------------

std::optional<QString> NotepadConversationEditor::activeDialogIdFromService() const
{
    // A read-only dialog id wins over the service. The service's context counts only when it is
    // for this task, so an edit session in another task leaves no prompt active here.
    if (m_inputs.readOnlyDialogId)
        return m_inputs.readOnlyDialogId;
    const std::optional<EditorContext>& context = m_editorService.editorContext();
    if (context && context->conversationId == m_inputs.conversationId)
        return context->dialogId;
    return std::nullopt;
}

void NotepadConversationEditor::handleEditorChanged()
{
    // A read-only editor ignores the service, because its active prompt is fixed by the inputs.
    // Before setInputs() there is nothing to update.
    if (!m_document || m_inputs.readOnlyDialogId)
        return;
    const std::optional<QString> active = activeDialogIdFromService();
    if (active == m_activeDialogId)
        return;
    changeActiveDialog(active);
    // Opening a prompt adds the composer's matches for it to find-in-view; closing one adds none.
    if (active)
        m_quickSearch.appendComposerMatchesForLoadedDialog(m_inputs.composer->text(),
                                                           m_inputs.conversationId, true);
    rebuild();
}

void NotepadConversationEditor::changeActiveDialog(const std::optional<QString>& dialogId)
{
    // The offset is captured while m_activeDialogId still names the prompt being left.
    captureEditorOffset();
    m_activeDialogId = dialogId;
    scheduleActiveEntryRestore();
}

// --- the prompt list --------------------------------------------------------------------------

void NotepadConversationEditor::watchDialogs()
{
    // Until the task's first answer the tab's cached list shows (see shownItems()).
    m_watch = m_dialogs.watchDialogsForConversationOnWorker(m_inputs.conversationId);
    // A fresh query starts with no load failure. A failure later swaps the list for the failure
    // label through rebuild().
    m_loadFailed = false;
    connect(m_watch.get(), &sql::WorkerWatchedQueryBase::resultChanged, this,
            &NotepadConversationEditor::handleDialogsDelivered);
    connect(m_watch.get(), &sql::WorkerWatchedQueryBase::failed, this, [this] {
        m_loadFailed = true;
        rebuild();
    });
}

void NotepadConversationEditor::handleDialogsDelivered()
{
    // A result without a value is ignored, and the shown list stays as it was.
    if (!m_watch || !m_watch->value())
        return;
    m_loadFailed = false;
    // The list is tagged with the task it came for, so shownItems() can refuse it after a task
    // switch.
    m_deliveredFor = m_inputs.conversationId;
    m_delivered = *m_watch->value();
    emit dialogItemsChanged(m_delivered);
    rebuild();
}

void NotepadConversationEditor::rebuild()
{
    // On failure only the label shows and nothing else is rebuilt; the timeline keeps its last
    // state.
    m_failure->setVisible(m_loadFailed);
    m_list->setVisible(!m_loadFailed);
    if (m_loadFailed)
        return;
    // A new list may move the open prompt to another row (the task's prompts arriving after the
    // tab's cached ones): its entry hides on the way, and the keyboard must not go with it. A
    // prompt opened in its place takes the keyboard only when asked to (see openDialog()).
    const bool typing = m_activeEntry && m_activeEntry->textField() &&
                        m_activeEntry->textField()->hasFocus() &&
                        m_activeDialogId == m_activeEntry->dialogId();
    m_timeline = NotepadTimeline::build(shownItems(), m_activeDialogId);
    m_list->childrenChanged();
    positionTimeline();
    if (typing && m_activeEntry->isVisible())
        focusTextField();
    // A change in the active row's index, such as prompts arriving above it, schedules a restore
    // to bring the entry back into place.
    if (m_timeline.activeIndex != m_lastActiveIndex) {
        m_lastActiveIndex = m_timeline.activeIndex;
        scheduleActiveEntryRestore();
    }
    updateHighlights();
    scheduleQuickSearchScopeReport();
}

const std::vector<DialogListItem>& NotepadConversationEditor::shownItems() const
{
    // A list delivered for the task shown before never shows: until the task's own list arrives
    // the tab's cached one does.
    return m_deliveredFor == m_inputs.conversationId ? m_delivered : m_inputs.initialItems;
}

void NotepadConversationEditor::positionTimeline()
{
    // The list jumps only when the task, the active prompt or its index differs from the last
    // jump. Rebuilds caused by other changes therefore do not pull the list away from where the
    // user scrolled.
    const Positioning wanted{m_inputs.conversationId, m_activeDialogId, m_timeline.activeIndex};
    if (m_positionedFor == wanted)
        return;
    m_positionedFor = wanted;
    m_list->jumpTo(m_timeline.offsetOfActive());
}

double NotepadConversationEditor::activeHeight() const
{
    // Before the viewport has a height, the timeline is given an unbounded height instead of 0.
    const int height = m_list->viewport()->height();
    return height > 0 ? height : NotepadTimeline::unboundedHeight;
}

void NotepadConversationEditor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    scheduleQuickSearchScopeReport();
}

void NotepadConversationEditor::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A minimised window still shows the editor; another view in its place does not.
    if (!event->spontaneous())
        forgetQuickSearchScope();
}

void NotepadConversationEditor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The active prompt is as high as the list.
    m_list->childrenChanged();
    // The active row's height has just changed, so the list jumps back to its top to keep the open
    // prompt in place.
    if (m_timeline.activeIndex)
        m_list->jumpTo(m_list->offsetOfChild(*m_timeline.activeIndex));
}

// --- rows -------------------------------------------------------------------------------------

qreal NotepadConversationEditor::childExtent(int index, qreal) const
{
    // The second argument is ignored: extents come only from the timeline and the viewport height.
    return m_timeline.extentOf(index, activeHeight());
}

int NotepadConversationEditor::childKind(int index) const
{
    return m_timeline.entries[size_t(index)].isActive ? activeKind : collapsedKind;
}

std::unique_ptr<QWidget> NotepadConversationEditor::createRow(int kind)
{
    if (kind == activeKind) {
        // Rows are asked for only after setInputs() gave the list its source, and by then
        // m_document exists.
        auto entry = std::make_unique<NotepadActiveDialogEntry>(*m_viewController, *m_document);
        entry->setTheme(m_theme);
        entry->setComposer(*m_inputs.composer);
        if (m_leavesToScreen)
            entry->textField()->setScreenKeyFilter(m_leavesToScreen);
        connect(entry.get(), &NotepadActiveDialogEntry::headerTapped, this,
                &NotepadConversationEditor::restoreActiveDialog);
        connect(entry.get(), &NotepadActiveDialogEntry::statusMenuRequested, this,
                [this](const QPoint& at) {
                    // The menu opens only in a writable editor with an active prompt. The id and
                    // status are read now, so a later change of active prompt does not redirect
                    // the choice.
                    if (m_inputs.readOnly || !m_activeDialogId)
                        return;
                    const QString dialogId = *m_activeDialogId;
                    const QString status = m_timeline.activeIndex
                                               ? m_timeline.statusOf(*m_timeline.activeIndex)
                                               : QString();
                    requestStatusMenu(at, status, [this, dialogId](const QString& chosen) {
                        runCommand(QStringLiteral("Unable to change the prompt status."),
                                   [this, &dialogId, &chosen] {
                                       // Pending editor writes are flushed before the active
                                       // prompt's status changes; the collapsed rows' handler
                                       // below does not flush.
                                       m_editorService.flush();
                                       m_editorService.setDialogStatus(dialogId, chosen);
                                   });
                    });
                });
        connect(entry.get(), &NotepadActiveDialogEntry::undoRequested, this, [this] {
            if (!m_inputs.readOnly)
                runCommand(QStringLiteral("Unable to undo."),
                           [this] { m_editorService.undoComposer(); });
        });
        connect(entry.get(), &NotepadActiveDialogEntry::redoRequested, this, [this] {
            if (!m_inputs.readOnly)
                runCommand(QStringLiteral("Unable to redo."),
                           [this] { m_editorService.redoComposer(); });
        });
        // m_activeEntry is a guarded pointer, so it clears itself when the list destroys the
        // entry.
        m_activeEntry = entry.get();
        return entry;
    }
    auto row = std::make_unique<NotepadCollapsedDialogRow>(m_clock);
    // Queued: opening a prompt rebinds the rows, the clicked one among them.
    connect(
        row.get(), &NotepadCollapsedDialogRow::openRequested, this,
        [this](const QString& dialogId) { openDialog(dialogId); }, Qt::QueuedConnection);
    connect(row.get(), &NotepadCollapsedDialogRow::statusMenuRequested, this,
            [this](const QString& dialogId, const QString& status, const QPoint& at) {
                requestStatusMenu(at, status, [this, dialogId](const QString& chosen) {
                    runCommand(QStringLiteral("Unable to change the prompt status."),
                               [this, &dialogId, &chosen] {
                                   m_editorService.setDialogStatus(dialogId, chosen);
                               });
                });
            });
    return row;
}

void NotepadConversationEditor::bindRow(QWidget& row, int index)
{
    const NotepadTimelineEntry& entry = m_timeline.entries[size_t(index)];
    // The accent is resolved on each bind from the current status and palette.
    const QColor accent = statusAccent(m_timeline.statusOf(index));
    if (entry.isActive) {
        auto& active = static_cast<NotepadActiveDialogEntry&>(row);
        active.setComposer(*m_inputs.composer);
        // The active entry is given its position counted from 1.
        active.show(entry.id, m_timeline.statusOf(index), index + 1, m_inputs.readOnly, accent);
    } else {
        // The collapsed row is told whether it is the prompt being opened right now, and whether
        // it may be edited.
        static_cast<NotepadCollapsedDialogRow&>(row).show(
            *entry.item, m_openingDialogId == entry.id, !m_inputs.readOnly, accent, m_theme);
    }
    updateRowHighlights(row);
}

QColor NotepadConversationEditor::statusAccent(const QString& status) const
{
    return QColor::fromRgba(StatusColorResolver(m_statusColors).resolve(status).accent);
}

void NotepadConversationEditor::requestStatusMenu(const QPoint& globalPosition,
                                                  const QString& currentStatus,
                                                  std::function<void(const QString&)> onChosen)
{
    if (m_inputs.readOnly || !m_statusMenu)
        return;
    // The menu may answer after this editor is gone; the guarded pointer then drops the choice.
    QPointer<NotepadConversationEditor> self(this);
    m_statusMenu(*this, globalPosition, currentStatus,
                 [self, onChosen = std::move(onChosen)](const QString& chosen) {
                     if (self)
                         onChosen(chosen);
                 });
}

void NotepadConversationEditor::runCommand(const QString& what,
                                           const std::function<void()>& command)
{
    // Any exception from the command is caught. It is reported with the given text when a reporter
    // is set and dropped otherwise.
    try {
        command();
    } catch (...) {
        if (m_reportFailure)
            m_reportFailure(what);
    }
}

// --- find-in-view -----------------------------------------------------------------------------

void NotepadConversationEditor::handleQuickSearchChanged()
{
    const bool visible = m_quickSearch.isVisible();
    // Only a change of visibility reports or clears the scope, while any change refreshes the
    // highlights.
    if (visible != m_quickSearchVisible) {
        m_quickSearchVisible = visible;
        if (visible)
            scheduleQuickSearchScopeReport();
        else
            forgetQuickSearchScope();
    }
    updateHighlights();
}

void NotepadConversationEditor::scheduleQuickSearchScopeReport()
{
    // Nothing is reported while find-in-view or this editor is hidden, or while no composer is
    // set. A scope equal to the last report is not sent again.
    if (!m_quickSearch.isVisible() || !m_inputs.composer || !isVisible())
        return;
    WorkspaceQuickSearchWorkspaceScope scope =
        notepadQuickSearchScope(m_inputs.conversationId, shownItems(), m_inputs.composer->text(),
                                m_activeDialogId.has_value());
    if (m_reportedScope == scope)
        return;
    m_reportedScope = scope;
    // A build never changes the service directly: the scope goes over after the turn, unless a
    // newer one was built meanwhile.
    QTimer::singleShot(0, this, [this, scope = std::move(scope)] {
        // A scope forgotten in between has reset m_reportedScope, so the comparison also stops a
        // report from an editor that has since been hidden.
        if (isVisible() && m_quickSearch.isVisible() && m_reportedScope == scope)
            m_quickSearch.updateWorkspaceScope(scope);
    });
}

void NotepadConversationEditor::forgetQuickSearchScope()
{
    m_reportedScope.reset();
    m_quickSearch.clearWorkspaceScope();
}

void NotepadConversationEditor::updateHighlights()
{
    // Only rows the list has widgets for are updated now; the others get their highlights from
    // bindRow() when they are bound.
    for (int index = 0; index < int(m_timeline.entries.size()); ++index) {
        if (QWidget* row = m_list->rowWidget(index))
            updateRowHighlights(*row);
    }
}

void NotepadConversationEditor::updateRowHighlights(QWidget& row) const
{
    // A row may still show what it was bound to before the timeline changed: it is asked what
    // it shows.
    if (auto* collapsed = qobject_cast<NotepadCollapsedDialogRow*>(&row)) {
        collapsed->setHighlights(entryHighlights(
            m_quickSearch, WorkspaceQuickSearchService::dialogTextEntryId(collapsed->dialogId())));
        return;
    }
    auto* active = qobject_cast<NotepadActiveDialogEntry*>(&row);
    if (ComposerTextEditor* field = active ? active->textField() : nullptr)
        field->setHighlights(
            notepadComposerHighlights(m_quickSearch, m_inputs.conversationId, m_activeDialogId));
}

void NotepadConversationEditor::revealQuickSearchMatch(const WorkspaceQuickSearchMatch& match)
{
    // Matches from another task are ignored.
    if (match.conversationId != m_inputs.conversationId)
        return;
    switch (match.target) {
    case WorkspaceQuickSearchTarget::dialogText:
        if (!match.dialogId)
            return;
        if (m_activeDialogId != match.dialogId) {
            // The match shows, not the place the prompt was left at.
            m_savedEditorOffsets.remove(*match.dialogId);
            // The find bar keeps the keyboard.
            openDialog(*match.dialogId, false);
        }
        // openDialog() can refuse or fail (read-only, another opening in progress, a thrown
        // error). The range is revealed only if the prompt is now the active one.
        if (m_activeDialogId == match.dialogId)
            selectAndRevealAfterTurn(match.range);
        return;
    case WorkspaceQuickSearchTarget::composerText:
        selectAndRevealAfterTurn(match.range);
        return;
    default:
        return;
    }
}

void NotepadConversationEditor::selectAndRevealAfterTurn(const TextRange& range)
{
    // A read-only editor shows a task the editing service does not hold: its composer is not
    // this text, so the range only scrolls into view.
    if (!m_inputs.readOnly)
        m_editorService.selectComposerTextRange(range.start, range.end);
    // The reveal waits a turn so the entry for a newly opened prompt can be built first. It is
    // dropped if the editor hides or another prompt becomes active in the meantime.
    QTimer::singleShot(0, this, [this, range, dialogId = m_activeDialogId] {
        if (isVisible() && m_activeDialogId == dialogId)
            m_viewController->revealRange(range);
    });
}

// --- opening and restoring --------------------------------------------------------------------

void NotepadConversationEditor::openDialog(const QString& dialogId, bool requestFocus)
{
    // The request is refused when read-only, when the prompt is already open, or while another
    // opening is in progress.
    if (m_inputs.readOnly || m_activeDialogId == dialogId || m_openingDialogId)
        return;
    // m_openingDialogId marks the prompt for the duration of the call. The list is told its
    // children changed before and after, so bindRow() can show the opening state and then clear
    // it.
    m_openingDialogId = dialogId;
    m_list->childrenChanged();
    bool opened = false;
    runCommand(QStringLiteral("Unable to open the prompt."), [this, &dialogId, &opened] {
        m_editorService.openDialogForEditing(dialogId);
        // opened stays false if the service throws, and the keyboard then stays where it is.
        opened = true;
    });
    m_openingDialogId.reset();
    m_list->childrenChanged();
    if (opened && requestFocus)
        focusTextField();
}

void NotepadConversationEditor::restoreActiveDialog()
{
    if (m_inputs.readOnly)
        return;
    // A tap on the open prompt's header brings back the list position and the editor's scroll
    // place, and gives the field the keyboard.
    scheduleActiveEntryRestore();
    focusTextField();
}

void NotepadConversationEditor::captureEditorOffset()
{
    // The offset is saved only when the entry still shows the active prompt, so a rebound entry's
    // offset is never filed under the wrong id.
    if (m_activeDialogId && m_activeEntry && m_activeEntry->textField() &&
        m_activeEntry->dialogId() == *m_activeDialogId)
        m_savedEditorOffsets[*m_activeDialogId] =
            m_activeEntry->textField()->verticalScrollBar()->value();
}

void NotepadConversationEditor::scheduleActiveEntryRestore(int attempt)
{
    if (!m_activeDialogId)
        return;
    // The restore is queued so it runs after the list has handled this turn's changes. The id is
    // captured, so a restore for a prompt that is no longer active does nothing.
    QMetaObject::invokeMethod(
        this,
        [this, dialogId = *m_activeDialogId, attempt] { restoreActiveEntry(dialogId, attempt); },
        Qt::QueuedConnection);
}

void NotepadConversationEditor::restoreActiveEntry(const QString& dialogId, int attempt)
{
    if (m_activeDialogId != dialogId || m_loadFailed)
        return;
    const std::optional<int> index = m_timeline.indexOf(dialogId);
    // The list jumps to the prompt's row even when the entry is not ready yet, so that the entry
    // can come into being.
    if (index)
        m_list->jumpTo(m_list->offsetOfChild(*index));
    const bool built = m_activeEntry && m_activeEntry->isVisible() &&
                       m_activeEntry->dialogId() == dialogId && m_activeEntry->textField();
    // The entry may not exist yet or may still show another prompt. Each retry raises attempt by
    // one, and none is scheduled once attempt reaches restoreRetries. Starting from 0, that makes
    // four tries in all.
    if (!built) {
        if (attempt < restoreRetries)
            scheduleActiveEntryRestore(attempt + 1);
        return;
    }
    QScrollBar& scroll = *m_activeEntry->textField()->verticalScrollBar();
    if (const auto saved = m_savedEditorOffsets.constFind(dialogId);
        saved != m_savedEditorOffsets.constEnd()) {
        // A saved offset wins. It is clamped into the bar's current range because the text may
        // have shrunk since the offset was saved.
        scroll.setValue(std::clamp(*saved, scroll.minimum(), scroll.maximum()));
        return;
    }
    // Without a saved offset the caret is brought into view, or the start of the text when the
    // selection is invalid.
    const TextSelection& selection = m_inputs.composer->selection();
    const qsizetype caret = selection.isValid() ? selection.extentOffset : 0;
    m_viewController->revealRange(TextRange{caret, caret});
}

} // namespace vellora
