/*
 * Builds the notepad mode screen: a column holding the task bars (on top or on the left), the
 * editor area, and a bottom bar of controls. NotepadModeScreenState decides what the editor area
 * shows. Its changed signal, like the mode controller's, triggers rebuild, which refreshes the
 * editor area, bottom bar, search rows and task bars from the state and the bar placement. The
 * conversation editor is created on first need, reused afterwards, and deleted when the composer
 * it shows is destroyed. Button and bar commands go through runCommand, which turns any thrown
 * exception into a reported message. Task search exists only when a search runner was supplied.
 */
#include "presentation/screens/notepad_mode/notepad_mode_screen.h"

#include "application/services/composer_text_controller.h"
#include "application/services/conversation_editor_service.h"
#include "application/services/search_runner.h"
#include "application/services/workspace_search_service.h"
#include "core/target_platform.h"
#include "core/utils/text_editing_controller.h"
#include "core/utils/text_normalizer.h"
#include "infrastructure/repositories/project_repository.h"
#include "presentation/notepad/notepad_mode_controller.h"
#include "presentation/screens/notepad_mode/notepad_conversation_editor.h"
#include "presentation/screens/notepad_mode/notepad_empty_editor.h"
#include "presentation/screens/notepad_mode/notepad_task_bars.h"
#include "presentation/screens/notepad_mode/notepad_task_search_views.h"
#include "presentation/theme/app_style_classes.h"
#include "presentation/theme/argb_color.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/circular_progress_indicator.h"
#include "presentation/widgets/composer_text_editor.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

constexpr int bottomBarHeight = 28;
constexpr int compactButtonSize = 24;
constexpr int compactIconSize = 15;
constexpr int editorMargin = 18;

// Key combination shown in the task bar toggle's tool tip; Apple platforms show the modifier
// symbols instead of names.
QString placementKeys()
{
    return isApplePlatform(currentTargetPlatform()) ? u"\u2318+\u2325+\u21e7+A"_s
                                                    : u"Ctrl+Alt+Shift+A"_s;
}

// Compact text buttons for the bottom bar. With TabFocus they can be reached by Tab, but a click
// does not move the focus to them.
QPushButton* bottomAction(const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::TabFocus);
    button->setFixedHeight(compactButtonSize);
    setAppStyleClass(button, AppStyleClass::buttonProperty, AppStyleClass::textButton);
    return button;
}

} // namespace

NotepadModeScreen::NotepadModeScreen(NotepadModeScreenServices services,
                                     NotepadModeScreenViews views,
                                     NotepadModeScreenController& controller,
                                     const AppThemeData& theme, QWidget* parent)
    : QWidget(parent)
    , m_views(std::move(views))
    , m_theme(theme)
    , m_mode(services.mode)
    , m_editorService(services.editor)
{
    // Created before any editor exists, so activePromptAnchorRect and revealEditorQuickSearchMatch
    // can forward to it at any time; the editor made later is pointed at it.
    m_editorController = std::make_unique<NotepadConversationEditorController>();
    setObjectName(key);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The task bar on top or on the left of the editor area; only one shows at a time.
    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    // Shows one child at a time (the empty view, the spinner or the editor), swapped by
    // placeEditorAreaChild.
    m_editorArea = new QWidget(this);
    m_editorArea->setObjectName(u"notepadEditorArea"_s);
    auto* areaLayout = new QVBoxLayout(m_editorArea);
    areaLayout->setContentsMargins(editorMargin, editorMargin, editorMargin, editorMargin);
    middle->addWidget(m_editorArea, 1);
    column->addLayout(middle, 1);

    m_bottomBar = new QWidget(this);
    m_bottomBar->setObjectName(u"notepadBottomBar"_s);
    m_bottomBar->setFixedHeight(bottomBarHeight);
    m_bottomBar->setAutoFillBackground(true);
    auto* bar = new QHBoxLayout(m_bottomBar);
    bar->setContentsMargins(2, 0, 6, 0);
    bar->setSpacing(0);
    m_toggleTaskBar = new QToolButton(m_bottomBar);
    m_toggleTaskBar->setObjectName(u"notepadToggleTaskBarButton"_s);
    m_toggleTaskBar->setFixedSize(compactButtonSize, compactButtonSize);
    m_toggleTaskBar->setIconSize(QSize(compactIconSize, compactIconSize));
    m_toggleTaskBar->setAutoRaise(true);
    bar->addWidget(m_toggleTaskBar);
    bar->addSpacing(2);
    m_searchButton = new QToolButton(m_bottomBar);
    m_searchButton->setObjectName(u"notepadSearchButton"_s);
    m_searchButton->setFixedSize(compactButtonSize, compactButtonSize);
    m_searchButton->setIconSize(QSize(compactIconSize, compactIconSize));
    m_searchButton->setAutoRaise(true);
    m_searchButton->setCheckable(true);
    // Visible only when a search runner factory was given; m_search is created below under the
    // same condition.
    m_searchButton->setVisible(static_cast<bool>(m_views.searchRunner));
    bar->addWidget(m_searchButton);
    bar->addSpacing(2);
    auto* filterSlot = new QWidget(m_bottomBar);
    filterSlot->setObjectName(u"notepadStatusFilterSlot"_s);
    auto* filterLayout = new QHBoxLayout(filterSlot);
    filterLayout->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(filterSlot);
    // The status filter is optional. It sits in its own slot widget so that rebuildBottomBar can
    // hide it through its parent.
    if (m_views.statusFilterButton) {
        m_statusFilter = m_views.statusFilterButton(
            filterSlot, m_mode.statusFilter(),
            [this](const ConversationStatusFilter& filter) { m_mode.setStatusFilter(filter); });
        filterLayout->addWidget(m_statusFilter);
    }
    bar->addStretch(1);
    m_caretLocation = new QLabel(m_bottomBar);
    m_caretLocation->setObjectName(u"notepadCaretLocation"_s);
    {
        QFont small = m_caretLocation->font();
        small.setPixelSize(11);
        m_caretLocation->setFont(small);
    }
    bar->addWidget(m_caretLocation);
    bar->addSpacing(10);
    m_newPrompt = bottomAction(u"notepadNewPromptButton"_s, m_bottomBar);
    m_newPrompt->setText(u"New prompt"_s);
    m_newPrompt->setToolTip(u"New prompt"_s);
    bar->addWidget(m_newPrompt);
    bar->addSpacing(6);
    // Its text, tool tip and accessible name come from the return label in rebuildBottomBar.
    m_exit = bottomAction(u"notepadExitButton"_s, m_bottomBar);
    bar->addWidget(m_exit);
    column->addWidget(m_bottomBar);

    // Both start hidden; placeEditorAreaChild shows whichever the state asks for.
    m_empty = new NotepadEmptyEditor(m_views.shortcutBindings, m_editorArea);
    m_empty->hide();
    auto* loading = new CircularProgressIndicator(m_views.clock, 18, 1.8, m_editorArea);
    loading->setObjectName(u"notepadEditorLoading"_s);
    loading->hide();
    m_loading = loading;

    // services is moved into the state below, so the editor reference and the shortcut callback
    // are copied out first.
    ConversationEditorService& editor = services.editor;
    auto openMenu = services.onConversationShortcut;
    // The screen's own search lives exactly as long as the screen.
    if (m_views.searchRunner)
        m_search = std::make_unique<WorkspaceSearchService>(m_views.searchRunner(), m_views.clock);
    m_state = new NotepadModeScreenState(std::move(services), *this, this);
    connect(m_state, &NotepadModeScreenState::changed, this, &NotepadModeScreen::rebuild);
    m_taskBars = new NotepadTaskBars(
        NotepadTaskBarServices{
            .state = *m_state,
            .mode = m_mode,
            .editor = editor,
            .quickSearch = m_views.quickSearch,
            .sidebarViewState = m_views.sidebarViewState,
            .showStatusSeparators = m_views.showStatusSeparators,
            .onOpenConversationMenu =
                [openMenu](const ConversationListOrderRecord& record, const QPoint& at) {
                    if (openMenu)
                        openMenu(NotepadConversationShortcutAction::openMenu, record,
                                 QRect(at, QSize(0, 0)));
                },
            .runCommand =
                [this](const QString& what, const std::function<void()>& command) {
                    runCommand(what, command);
                },
            .showError =
                [this](const QString& message) {
                    if (m_views.reportFailure)
                        m_views.reportFailure(message);
                },
            .search = m_search.get(),
            .isSearchActive = [this] { return isTaskSearchActive(); },
            .canInsertSnippet =
                [this] {
                    return !m_state->isInteractionBlocked() &&
                           m_state->displayedConversationId().has_value();
                },
            .insertSnippet = [this](const QString& snippetId) { insertSearchSnippet(snippetId); },
        },
        m_views.clock, theme,
        m_views.statusColors ? m_views.statusColors()
                             : StatusColorResolver(StatusColorPalette::defaults()),
        this);
    // A revealTab request that arrived before the bars existed was stored in m_revealBeforeBars;
    // it is replayed here and then dropped.
    if (m_revealBeforeBars)
        m_taskBars->revealTab(m_revealBeforeBars->first, m_revealBeforeBars->second);
    m_revealBeforeBars.reset();
    // Inserting at index 0 puts the top bar above the middle row and the left bar before the
    // editor area. The horizontal search row inserted next then lands above the top bar.
    column->insertWidget(0, m_taskBars->topBar());
    middle->insertWidget(0, m_taskBars->leftBar());
    buildTaskSearch();
    if (m_horizontalSearchRow)
        column->insertWidget(0, m_horizontalSearchRow);
    // Connected before rebuild so that, on the same signal, the search scope already matches the
    // new placement when rebuild runs.
    connect(&m_mode, &NotepadModeController::changed, this,
            &NotepadModeScreen::configureTaskSearchScope);
    connect(&m_mode, &NotepadModeController::changed, this, &NotepadModeScreen::rebuild);
    connect(m_searchButton, &QToolButton::clicked, this, [this] { toggleTaskSearch(); });
    connect(m_toggleTaskBar, &QToolButton::clicked, this, [this] {
        runCommand(u"The task bar could not be moved."_s,
                   [this] { m_mode.toggleTaskBarPlacement(); });
    });
    connect(m_newPrompt, &QPushButton::clicked, this, [this] {
        runCommand(u"A new prompt could not be started."_s, [this] { m_state->startNewPrompt(); });
    });
    connect(m_exit, &QPushButton::clicked, this, [this] {
        runCommand(u"Notepad mode could not be left."_s, [this] { m_state->exit(); });
    });
    connect(m_empty, &NotepadEmptyEditor::createTaskRequested, this, [this] {
        runCommand(u"The task could not be created."_s, [this] { m_state->createTask(); });
    });

    // Each new result goes to both the state and the task bars; a result without a value is
    // skipped.
    m_records = m_views.conversations.watchConversationListOrder();
    connect(m_records.get(), &sql::WorkerWatchedQueryBase::resultChanged, this, [this] {
        if (const auto& records = m_records->value()) {
            m_state->setConversationRecords(*records);
            m_taskBars->setRecords(*records);
        }
    });
    if (m_views.projects) {
        m_projects = m_views.projects->watchProjects();
        const auto takeProjects = [this] {
            if (const auto& projects = m_projects->value())
                m_taskBars->setProjects(*projects);
        };
        // Projects are optional. The first value is taken at once, in case the query already holds
        // one.
        connect(m_projects.get(), &sql::WatchedQueryBase::resultChanged, this, takeProjects);
        takeProjects();
    }
    // Order: attach the controller, set the search scope, then the first full rebuild.
    m_state->attach(controller);
    configureTaskSearchScope();
    rebuild();
}

NotepadModeScreen::~NotepadModeScreen()
{
    // The state goes first: it lets go of the sessions its editor edits.
    delete m_state;
    // Nulled so that a rebuild triggered during the rest of teardown returns at once.
    m_state = nullptr;
    // The editor lets go of its handle, which dies with this screen's members.
    delete m_editor;
}

void NotepadModeScreen::setTheme(const AppThemeData& theme)
{
    m_theme = theme;
    if (m_editor)
        m_editor->setTheme(theme);
    m_taskBars->setTheme(theme);
    for (NotepadSearchFieldBox* box : {m_verticalSearch, m_horizontalSearch}) {
        if (box)
            box->setTheme(theme);
    }
    rebuild();
}

void NotepadModeScreen::setReturnLabel(const QString& label)
{
    // An unchanged label skips the rebuild.
    if (label == m_returnLabel)
        return;
    m_returnLabel = label;
    rebuild();
}

void NotepadModeScreen::setModeTransitioning(bool transitioning)
{
    m_state->setModeTransitioning(transitioning);
}

void NotepadModeScreen::runCommand(const QString& what, const std::function<void()>& command)
{
    // Any exception from the command is swallowed and replaced by the fixed message `what`.
    // Without a failure reporter, the failure goes unreported.
    try {
        command();
    } catch (...) {
        if (m_views.reportFailure)
            m_views.reportFailure(what);
    }
}

// --- the task bar's search ------------------------------------------------------------------

void NotepadModeScreen::buildTaskSearch()
{
    // Without a search runner no search widgets are built. The slot, row and boxes stay unset, and
    // rebuild skips them because it checks m_search first.
    if (!m_search)
        return;
    m_verticalSearchSlot = new QWidget(m_taskBars->leftBar());
    m_verticalSearchSlot->setObjectName(u"notepadVerticalSearchRow"_s);
    auto* slotLayout = new QVBoxLayout(m_verticalSearchSlot);
    slotLayout->setContentsMargins(7, 8, 7, 0);
    m_verticalSearch = new NotepadSearchFieldBox(
        *m_search, m_views.clock, u"Search tasks and snippets"_s,
        WorkspaceFullTextSearchFieldLayout::compact, true, m_verticalSearchSlot);
    slotLayout->addWidget(m_verticalSearch);
    // The vertical slot goes at the very top of the left bar; this static_cast requires the left
    // bar's layout to be a QBoxLayout.
    static_cast<QBoxLayout*>(m_taskBars->leftBar()->layout())
        ->insertWidget(0, m_verticalSearchSlot);
    m_verticalSearchSlot->hide();

    m_horizontalSearchRow = new QWidget(this);
    m_horizontalSearchRow->setObjectName(u"notepadHorizontalSearchRow"_s);
    m_horizontalSearchRow->setAutoFillBackground(true);
    auto* rowLayout = new QVBoxLayout(m_horizontalSearchRow);
    rowLayout->setContentsMargins(8, 6, 8, 7);
    m_horizontalSearch = new NotepadSearchFieldBox(
        *m_search, m_views.clock, u"Search open tasks"_s,
        WorkspaceFullTextSearchFieldLayout::desktopSidebar, false, m_horizontalSearchRow);
    rowLayout->addWidget(m_horizontalSearch);
    m_horizontalSearchRow->hide();
    for (NotepadSearchFieldBox* box : {m_verticalSearch, m_horizontalSearch}) {
        box->setTheme(m_theme);
        // Escape on an empty query closes the search, as the button does.
        box->field().setCloseRequestedHandler([this] { toggleTaskSearch(); });
    }
    // On every search change, both fields refresh, and the state and the task bars learn whether a
    // search is now active.
    connect(m_search.get(), &WorkspaceSearchService::changed, this, [this] {
        m_verticalSearch->refresh();
        m_horizontalSearch->refresh();
        m_state->setTaskSearchActive(isTaskSearchActive());
        m_taskBars->rebuild();
    });
}

bool NotepadModeScreen::isTaskSearchActive() const
{
    // Active needs the search to exist, to be open, and to hold a query that is not empty after
    // normalisation.
    return m_search && m_isSearchOpen &&
           !TextNormalizer::normalizeComparableText(m_search->queryController().text()).isEmpty();
}

void NotepadModeScreen::configureTaskSearchScope()
{
    if (!m_search)
        return;
    // On top only the open tabs are searched, without snippets; on the left every task and
    // the snippets.
    if (m_mode.state().taskBarPlacement == NotepadTaskBarPlacement::top)
        m_search->configureScope(m_mode.state().openConversationIds, false);
    else
        m_search->configureScope(std::nullopt, true);
}

void NotepadModeScreen::toggleTaskSearch()
{
    if (!m_search || m_state->isInteractionBlocked())
        return;
    // Opening shows the row through rebuild and focuses it on a later turn. Closing clears the
    // query, hides the row and returns typing to the composer.
    m_isSearchOpen = !m_isSearchOpen;
    if (m_isSearchOpen) {
        rebuild();
        scheduleTaskSearchFocus();
        return;
    }
    m_search->clear();
    rebuild();
    // Deferred so that the hidden row has given up focus before the composer takes it.
    afterNextFrame([this] { focusComposer(); });
}

void NotepadModeScreen::focusTaskSearch()
{
    if (!m_search || m_state->isInteractionBlocked())
        return;
    // Unlike toggleTaskSearch, this only opens the search, never closes it.
    if (!m_isSearchOpen) {
        m_isSearchOpen = true;
        rebuild();
    }
    scheduleTaskSearchFocus();
}

void NotepadModeScreen::scheduleTaskSearchFocus()
{
    afterNextFrame([this] {
        // The search may have closed between scheduling and running, in which case nothing is
        // focused.
        if (!m_isSearchOpen)
            return;
        // The field that receives focus follows the placement: the vertical box for a left bar,
        // the horizontal row for a top bar.
        NotepadSearchFieldBox* box =
            m_mode.state().taskBarPlacement == NotepadTaskBarPlacement::left ? m_verticalSearch
                                                                             : m_horizontalSearch;
        box->field().focusInput();
        box->field().input()->selectAll();
    });
}

void NotepadModeScreen::insertSearchSnippet(const QString& snippetId)
{
    // Needs an unblocked screen and a selected conversation to insert into.
    if (m_state->isInteractionBlocked() || !m_editorService.selectedConversationId())
        return;
    runCommand(u"The snippet could not be inserted."_s,
               [this, snippetId] { m_editorService.insertSnippet(snippetId); });
    // The search stays open; typing goes on in the composer.
    afterNextFrame([this] { focusComposer(); });
}

// --- NotepadModeScreenHost -------------------------------------------------------------------

void NotepadModeScreen::afterNextFrame(std::function<void()> step)
{
    // A zero-delay single shot runs the step once control returns to the event loop. Because
    // `this` is the context object, the step is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, std::move(step));
}

void NotepadModeScreen::focusComposer()
{
    if (m_editor && m_editor->isVisible())
        m_editor->focusTextField();
}

bool NotepadModeScreen::hasComposerFocus() const
{
    return m_editor && m_editor->isAncestorOf(QApplication::focusWidget());
}

std::optional<QRect> NotepadModeScreen::activePromptAnchorRect() const
{
    // No rectangle while the editor is missing or hidden.
    if (!m_editor || !m_editor->isVisible())
        return std::nullopt;
    return m_editorController->activePromptAnchorRect();
}

void NotepadModeScreen::revealTab(const std::optional<QString>& conversationId, bool animate)
{
    // Before the bars exist, the last request is stored, or cleared if it names no conversation.
    if (m_taskBars)
        m_taskBars->revealTab(conversationId, animate);
    else if (conversationId)
        m_revealBeforeBars = std::pair(*conversationId, animate);
    else
        m_revealBeforeBars.reset();
}

void NotepadModeScreen::revealEditorQuickSearchMatch(const WorkspaceQuickSearchMatch& match)
{
    m_editorController->revealQuickSearchMatch(match);
}

void NotepadModeScreen::revealTaskBarQuickSearchMatch(const WorkspaceQuickSearchMatch& match)
{
    m_taskBars->revealQuickSearchMatch(match);
}

// --- building --------------------------------------------------------------------------------

void NotepadModeScreen::rebuild()
{
    // No state means construction or destruction is under way, and there is nothing to rebuild.
    if (!m_state)
        return;
    QPalette barPalette = m_bottomBar->palette();
    // Bottom bar background: the surface colour at 90% alpha.
    barPalette.setColor(QPalette::Window, QColor::fromRgba(argb::withAlphaFraction(
                                              m_theme.colorScheme.surface, 0.9)));
    m_bottomBar->setPalette(barPalette);
    // Read before anything hides: the field of the bar the task bar has just left may still
    // hold the focus, which then moves along to the field in the new place.
    const bool left = m_mode.state().taskBarPlacement == NotepadTaskBarPlacement::left;
    // Example: the bar has just moved to the left, and the horizontal field it left may still hold
    // focus. The row is hidden below, and focus is rescheduled onto the vertical field.
    const bool takeFocusAlong =
        m_search && m_isSearchOpen &&
        (left ? m_horizontalSearch : m_verticalSearch)->field().hasInputFocus();
    // The editor area and bottom bar are rebuilt first, then the search rows' visibility, then the
    // task bars, which read the updated search-active flag.
    rebuildEditorArea();
    rebuildBottomBar();
    if (m_search) {
        m_verticalSearchSlot->setVisible(m_isSearchOpen && left);
        m_horizontalSearchRow->setVisible(m_isSearchOpen && !left);
        QPalette rowPalette = m_horizontalSearchRow->palette();
        rowPalette.setColor(QPalette::Window, QColor::fromRgba(argb::withAlphaFraction(
                                                  m_theme.colorScheme.surface, 0.74)));
        m_horizontalSearchRow->setPalette(rowPalette);
        m_state->setTaskSearchActive(isTaskSearchActive());
    }
    m_taskBars->rebuild();
    if (takeFocusAlong)
        scheduleTaskSearchFocus();
}

void NotepadModeScreen::placeEditorAreaChild(QWidget* child)
{
    // Placing the child already shown does nothing. Otherwise the old child leaves the layout and
    // hides, and the new one is added with stretch 1.
    if (m_shownAreaChild == child)
        return;
    auto* layout = static_cast<QVBoxLayout*>(m_editorArea->layout());
    if (m_shownAreaChild) {
        layout->removeWidget(m_shownAreaChild);
        m_shownAreaChild->hide();
    }
    m_shownAreaChild = child;
    if (child) {
        // The spinner is centred; any other child fills the area.
        layout->addWidget(child, 1, child == m_loading ? Qt::AlignCenter : Qt::Alignment());
        child->show();
    }
}

void NotepadModeScreen::rebuildEditorArea()
{
    const NotepadEditorArea area = m_state->editorArea();
    switch (area.kind) {
    case NotepadEditorArea::Kind::empty:
        m_empty->present(m_returnLabel, m_mode.state().taskBarPlacement,
                         !m_state->isInteractionBlocked(), m_theme);
        placeEditorAreaChild(m_empty);
        return;
    case NotepadEditorArea::Kind::loading:
        placeEditorAreaChild(m_loading);
        return;
    case NotepadEditorArea::Kind::editor:
        break;
    }
    // An editor area without a composer shows nothing at all.
    if (!area.composer) {
        placeEditorAreaChild(nullptr);
        return;
    }
    // The dereference relies on the state reporting a displayed conversation whenever it asks for
    // an editor with a composer.
    const QString conversationId = *m_state->displayedConversationId();
    NotepadConversationEditorInputs inputs;
    inputs.conversationId = conversationId;
    inputs.composer = area.composer;
    inputs.readOnly = area.readOnly;
    // The session supplies the starting dialog items; in read-only mode it also fixes the dialog
    // shown.
    if (const NotepadEditorSession* session = m_mode.editorSessionFor(conversationId)) {
        inputs.initialItems = session->dialogItems();
        if (area.readOnly)
            inputs.readOnlyDialogId = session->dialogId();
    }
    NotepadConversationEditor& editor = conversationEditor();
    editor.setInputs(inputs);
    // An editor must never outlive the text it shows: the next one starts afresh.
    // Only the text shown now matters: the editor lets go of the texts it showed before.
    if (m_watchedComposer != area.composer) {
        m_watchedComposer = area.composer;
        disconnect(m_composerGone);
        m_composerGone = connect(area.composer, &QObject::destroyed, &editor,
                                 [this, gone = QPointer<NotepadConversationEditor>(&editor)] {
                                     if (m_shownAreaChild == gone)
                                         placeEditorAreaChild(nullptr);
                                     delete gone;
                                 });
    }
    placeEditorAreaChild(&editor);
}

NotepadConversationEditor& NotepadModeScreen::conversationEditor()
{
    // Created once, on first need, and reused for every conversation after that.
    if (m_editor)
        return *m_editor;
    m_editor = new NotepadConversationEditor(m_editorService, m_views.dialogs, m_views.quickSearch,
                                             m_views.clock, m_editorArea);
    m_editor->setController(m_editorController.get());
    m_editor->setTheme(m_theme);
    if (m_views.isScreenShortcut)
        m_editor->setScreenKeyFilter(m_views.isScreenShortcut);
    m_editor->setFailureReporter([this](const QString& what) {
        if (m_views.reportFailure)
            m_views.reportFailure(what);
    });
    connect(m_editor, &NotepadConversationEditor::caretPositionChanged, this,
            [this](const NotepadCaretPosition& position) {
                m_caretLocation->setText(position.text());
            });
    // Item changes are written back to the displayed conversation's session, so a later
    // rebuildEditorArea starts from them.
    connect(m_editor, &NotepadConversationEditor::dialogItemsChanged, this,
            [this](const std::vector<DialogListItem>& items) {
                const std::optional<QString> shown = m_state->displayedConversationId();
                if (NotepadEditorSession* session =
                        shown ? m_mode.editorSessionFor(*shown) : nullptr)
                    session->updateDialogItems(items);
            });
    // Fills the caret label from the new editor before its first caretPositionChanged arrives.
    m_caretLocation->setText(m_editor->caretPosition().text());
    return *m_editor;
}

void NotepadModeScreen::rebuildBottomBar()
{
    // During a mode switch, the toggle, search, new prompt and exit buttons are disabled.
    const bool transitioning = m_state->isModeTransitioning();
    const bool left = m_mode.state().taskBarPlacement == NotepadTaskBarPlacement::left;
    const QColor iconColor = QColor::fromRgba(m_theme.colorScheme.onSurfaceVariant);
    m_toggleTaskBar->setIcon(
        app_icon::icon(left ? u"tab" : u"view_sidebar", iconColor, compactIconSize));
    // Example: with the bar on the left on a non-Apple platform, the tip reads "Move task bar to
    // the top (Ctrl+Alt+Shift+A)".
    const QString toggleText =
        (left ? u"Move task bar to the top ("_s : u"Move task bar to the left ("_s) +
        placementKeys() + u")"_s;
    m_toggleTaskBar->setToolTip(toggleText);
    m_toggleTaskBar->setAccessibleName(toggleText);
    m_toggleTaskBar->setEnabled(!transitioning);
    if (m_statusFilter) {
        // The status filter shows only while the task bar is on the left.
        m_statusFilter->parentWidget()->setVisible(left);
    }
    m_searchButton->setIcon(app_icon::icon(u"search", iconColor, compactIconSize));
    m_searchButton->setChecked(m_isSearchOpen);
    const QString searchText = m_isSearchOpen ? u"Hide task search"_s
                               : left         ? u"Search tasks and snippets"_s
                                              : u"Search open tasks"_s;
    m_searchButton->setToolTip(searchText);
    m_searchButton->setAccessibleName(searchText);
    m_searchButton->setEnabled(!transitioning);
    // Enabled while a task shows, even during a switch (the command then does nothing).
    m_newPrompt->setEnabled(m_state->displayedConversationId().has_value() && !transitioning);
    // The caret location shows only while a task is displayed and an editor exists.
    m_caretLocation->setVisible(m_state->displayedConversationId().has_value() && m_editor);
    QPalette caretPalette = m_caretLocation->palette();
    caretPalette.setColor(QPalette::WindowText, QColor::fromRgba(m_theme.hintColor));
    m_caretLocation->setPalette(caretPalette);
    m_exit->setText(m_returnLabel);
    // Example: a return label of "Workspace" gives the tip "Return to workspace".
    m_exit->setToolTip(u"Return to "_s + m_returnLabel.toLower());
    m_exit->setAccessibleName(m_returnLabel);
    m_exit->setEnabled(!transitioning);
}

} // namespace vellora

#include "moc_notepad_mode_screen.cpp"
