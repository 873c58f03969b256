/*
 * Builds the composer panel under the timeline for the prompt the editing service has open, and
 * keeps it in step with that service. The constructor creates the panel on the editor's composer
 * and wires its signals: undo, redo, tag saving and version saves go straight to the editor
 * service, while resize, expand and minimize change the local size state and emit sizeChanged so
 * the owner can lay out again. update gathers everything the panel shows into one inputs value,
 * drawing on the editor context, the queries and the view callbacks. The panel is hidden when no
 * prompt is open. Focus requests wait for the event loop so they land after layout and visibility
 * changes.
 */
#include "presentation/screens/workspace_pane/workspace_pane_composer.h"

#include "presentation/screens/workspace_pane/composer_panel.h"
#include "presentation/screens/workspace_pane/composer_panel_model.h"
#include "presentation/screens/workspace_pane/workspace_pane_queries.h"
#include "presentation/screens/workspace_pane/workspace_pane_services.h"

#include "application/services/composer_text_controller.h"
#include "application/services/conversation_editor_service.h"
#include "application/services/workspace_quick_search_service.h"
#include "application/services/workspace_search_highlight_service.h"
#include "core/utils/clock.h"
#include "presentation/shortcuts/qt_shortcut_key_event.h"
#include "presentation/theme/app_theme_data.h"
#include "presentation/widgets/composer_text_editor.h"
#include "presentation/widgets/entry_highlights.h"
#include "presentation/widgets/prompt_copy_split_button.h"

#include <QTimer>

#include <algorithm>

namespace vellora {

WorkspacePaneComposer::WorkspacePaneComposer(const WorkspacePaneServices& services,
                                             const WorkspacePaneInputs& inputs,
                                             const AppThemeData& theme,
                                             WorkspacePaneQueries& queries,
                                             WorkspacePaneComposerView view, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_inputs(inputs)
    , m_theme(theme)
    , m_queries(queries)
    , m_view(std::move(view))
{
    m_panel = new ComposerPanel(services.editor.composer(), services.clock);
    m_viewController = std::make_unique<ComposerTextEditorViewController>();
    m_panel->editor()->setViewController(m_viewController.get());
    // Composer-specific bindings get the key first; returning true means a binding handled it and
    // the editor does not process the key itself.
    m_panel->editor()->setOverrideKeyHandler([this](QKeyEvent* event) {
        return handleWorkspaceShortcutBindings(shortcutKeyEventFrom(*event),
                                               m_services.composerOverrideShortcutBindings) ==
               ShortcutKeyEventResult::handled;
    });
    // The screen key filter is installed only when a screen shortcut predicate was provided;
    // otherwise the editor gets no filter at all.
    if (services.isScreenShortcut) {
        m_panel->editor()->setScreenKeyFilter(
            [isScreenShortcut = services.isScreenShortcut](const QKeyEvent& event) {
                return isScreenShortcut(shortcutKeyEventFrom(event));
            });
    }
    m_panel->setTagSaving({
        .replaceTags =
            [this](const QStringList& names) { m_services.editor.replaceCurrentTags(names); },
        .showErrorToast =
            [this](const QString& message) {
                // Tag save errors are shown only when a toast callback exists; without one they
                // are dropped.
                if (m_services.showToast)
                    m_services.showToast(message, PromptCopyToastTone::error);
            },
    });
    connect(m_panel, &ComposerPanel::undoRequested, this,
            [this] { m_services.editor.undoComposer(); });
    connect(m_panel, &ComposerPanel::redoRequested, this,
            [this] { m_services.editor.redoComposer(); });
    connect(m_panel, &ComposerPanel::quickSearchTextEdited, this,
            &WorkspacePaneComposer::trackQuickSearchTextEdit);
    connect(m_panel, &ComposerPanel::saveVersionRequested, this,
            &WorkspacePaneComposer::saveVersionCheckpoint);
    connect(m_panel, &ComposerPanel::toggleExpandedRequested, this,
            &WorkspacePaneComposer::toggleExpanded);
    connect(m_panel, &ComposerPanel::toggleMinimizedRequested, this,
            &WorkspacePaneComposer::toggleMinimized);
    connect(m_panel, &ComposerPanel::resizeRequested, this, &WorkspacePaneComposer::applyResize);
}

WorkspacePaneComposer::~WorkspacePaneComposer() = default;

void WorkspacePaneComposer::update(const QString& conversationId)
{
    const ConversationEditorService& editor = m_services.editor;
    const std::optional<EditorContext>& context = editor.editorContext();
    // Without an editor context the query gets nullopt, so row is empty and the version and
    // updated labels have no stored prompt to read.
    const std::optional<Dialog> row =
        m_queries.openDialog(context ? std::optional<QString>(context->dialogId) : std::nullopt);
    const qreal available = m_view.availableHeight();
    ComposerPanelInputs inputs;
    inputs.conversationId = conversationId;
    inputs.availableHeight = available;
    // Derived from the height available now, so it is recomputed on every update rather than kept
    // in the size state.
    inputs.defaultBodyHeight = ComposerSizeState::defaultBodyHeight(available);
    inputs.isDropTargetHovered = m_view.isDropTargetHovered();
    inputs.isExpanded = m_size.isExpanded;
    inputs.isInputMinimized = m_size.isInputMinimized;
    inputs.bodyHeightOverride = m_size.bodyHeightOverride;
    inputs.hintText = composerHintText(context && context->mode == EditorMode::editExistingDialog);
    inputs.versionLabel =
        composerVersionLabel(row, context ? context->originalVersionNumber : std::nullopt);
    // The clock is read on every update, so this label is only as current as the last update call.
    inputs.updatedLabel =
        composerUpdatedLabel(row, context && context->isPersisted, m_services.clock.nowMs());
    inputs.saveState = editor.composerSaveState();
    inputs.tagNames = editor.currentTagNames();
    const std::optional<QString> dialogId =
        context ? std::optional<QString>(context->dialogId) : std::nullopt;
    inputs.attachmentCount = attachmentCount(dialogId);
    // Import progress is asked about only when a prompt is open; with no dialog id it is false.
    inputs.isImportingAttachments = dialogId && m_view.isImportingAttachments(*dialogId);
    inputs.promptTarget = normalizedTarget(m_inputs.promptTarget);
    inputs.theme = m_theme;
    // Matches are resolved against this task's composer entry and the composer's live text, so
    // highlights follow unsaved edits.
    inputs.highlights = resolvedEntryHighlights(
        WorkspaceQuickSearchService::composerEntryId(conversationId), m_services.quickSearch,
        m_services.searchHighlights, editor.composer().text());
    m_panel->setInputs(inputs);
    // No editor context hides the panel, which also makes input() and copyAnchor() return null.
    m_panel->setVisible(context.has_value());
}

QWidget* WorkspacePaneComposer::input() const
{
    // Null while the panel is hidden, so focus checks and focus requests do nothing then.
    return m_panel->isVisible() ? m_panel->editor() : nullptr;
}

bool WorkspacePaneComposer::hasFocus() const
{
    const QWidget* field = input();
    return field && field->hasFocus();
}

void WorkspacePaneComposer::focusInput()
{
    // Deferred to the event loop, and the field is looked up again when the timer fires, so a
    // panel hidden in the meantime gets no focus.
    QTimer::singleShot(0, this, [this] {
        if (QWidget* field = input())
            field->setFocus(Qt::OtherFocusReason);
    });
}

QWidget* WorkspacePaneComposer::copyAnchor() const
{
    // Prefers the visible copy button, falls back to the whole panel, and gives null when the
    // panel is hidden.
    QWidget* button = m_panel->copyButton();
    if (button && button->isVisible())
        return button;
    return m_panel->isVisible() ? m_panel : nullptr;
}

void WorkspacePaneComposer::revealRange(const TextRange& range)
{
    m_viewController->revealRange(range);
}

void WorkspacePaneComposer::saveVersionCheckpoint()
{
    m_services.editor.saveVersion();
    // After saving, focus goes back to the composer input.
    focusInput();
}

void WorkspacePaneComposer::openTagEditor()
{
    // Needs both an open prompt and a visible panel; either missing makes this a no-op.
    if (m_services.editor.editorContext() && m_panel->isVisible())
        m_panel->showTagEditor();
}

void WorkspacePaneComposer::toggleMinimized()
{
    m_size.toggleInputMinimized();
    emit sizeChanged();
}

void WorkspacePaneComposer::toggleExpanded()
{
    m_size.toggleExpanded();
    emit sizeChanged();
}

void WorkspacePaneComposer::trackQuickSearchTextEdit(const QString& text)
{
    const std::optional<QString>& taskId = m_services.editor.selectedConversationId();
    // Edits made with no selected task are not reported to search.
    if (!taskId)
        return;
    // Both services get the same text and task id, so find-in-view and full-text highlighting see
    // the same composer contents.
    m_services.quickSearch.trackComposerTextEdit(text, *taskId);
    m_services.searchHighlights.trackComposerTextEdit(text, *taskId);
}

void WorkspacePaneComposer::applyResize(const ComposerResizeResult& result)
{
    m_size.applyResize(result);
    emit sizeChanged();
}

int WorkspacePaneComposer::attachmentCount(const std::optional<QString>& dialogId)
{
    const std::vector<Attachment>* rows = m_queries.openDialogAttachments(dialogId);
    if (!rows)
        return 0;
    // Rows whose sourceType is exactly "photo_picker" are left out; rows with no sourceType or any
    // other value count. For three rows with one from the photo picker, the count is 2. A null
    // list gives 0.
    return int(std::count_if(rows->begin(), rows->end(), [](const Attachment& row) {
        return row.sourceType != std::optional<QString>(QStringLiteral("photo_picker"));
    }));
}

} // namespace vellora
