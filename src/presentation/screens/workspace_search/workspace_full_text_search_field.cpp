/*
 * Wraps a QLineEdit bound to the search service's query controller and adds trailing controls: the
 * mode buttons, or in the compact layout the clear button plus an options menu button, and an
 * optional empty-query control. The standard layout overlays the trailing controls on the input's
 * right edge and reserves text margin for them. The compact and desktopSidebar layouts put an icon
 * slot, the input and the trailing controls in a row inside an outlined shell. Every service or
 * query change runs refresh, which decides what the trailing area shows. Focus changes drive the
 * glow and the shell, and an event filter handles shell hover and Escape.
 */
#include "presentation/screens/workspace_search/workspace_full_text_search_field.h"

#include "application/services/workspace_search_service.h"
#include "core/utils/text_editing_controller.h"
#include "core/utils/text_normalizer.h"
#include "presentation/screens/workspace_search/compact_search_mode_menu_button.h"
#include "presentation/screens/workspace_search/desktop_sidebar_control_shell.h"
#include "presentation/screens/workspace_search/line_edit_text_binding.h"
#include "presentation/screens/workspace_search/search_attention_glow.h"
#include "presentation/screens/workspace_search/search_attention_palette.h"
#include "presentation/screens/workspace_search/search_field_icon_slot.h"
#include "presentation/screens/workspace_search/search_mode_buttons.h"
#include "presentation/screens/workspace_search/search_toolbar_button.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/text_measurement.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace vellora {

namespace {

// The trailing area's minimum height while the query is non-empty; the standard input is 6 px
// taller than this, at 40 px.
constexpr int standardTrailingMinHeight = 34;

} // namespace

WorkspaceFullTextSearchFieldOptions WorkspaceFullTextSearchFieldOptions::sidebar()
{
    // The sidebar uses the standard layout, with the mode buttons overlaid inside the input.
    return {QStringLiteral("workspaceSidebarSearchField"),
            QStringLiteral("workspaceSidebarSearchAttentionGlow"),
            QStringLiteral("workspaceSidebarSearchOutlineShell"),
            QStringLiteral("Search tasks and snippets"),
            WorkspaceFullTextSearchFieldLayout::standard};
}

WorkspaceFullTextSearchField::WorkspaceFullTextSearchField(
    WorkspaceSearchService& searchService, Clock& clock,
    const WorkspaceFullTextSearchFieldOptions& options, QWidget* parent)
    : QWidget(parent)
    , m_searchService(searchService)
    , m_clock(clock)
    , m_options(options)
{
    setObjectName(options.attentionGlowKey);
    m_input = new QLineEdit;
    m_input->setObjectName(options.fieldKey);
    m_input->setPlaceholderText(options.hintText);
    m_input->setAccessibleName(options.hintText);
    // Lets eventFilter see the input's resizes, for placing the standard trailing area, and its
    // Escape presses.
    m_input->installEventFilter(this);
    new LineEditTextBinding(*m_input, searchService.queryController());
    m_glow = new SearchAttentionGlow(clock, this);
    // Must run before buildDense or buildStandard, since both place m_trailing.
    buildTrailing();
    if (isDense())
        buildDense();
    else
        buildStandard();
    connect(&searchService, &WorkspaceSearchService::changed, this,
            &WorkspaceFullTextSearchField::refresh);
    connect(&searchService.queryController(), &TextEditingController::changed, this,
            &WorkspaceFullTextSearchField::refresh);
    connect(qApp, &QApplication::focusChanged, this, &WorkspaceFullTextSearchField::onFocusChanged);
    // Applies a default theme until the owner calls setTheme; refresh then sets what the trailing
    // area shows for the current query.
    setTheme(AppThemeData{});
    refresh();
}

WorkspaceFullTextSearchField::~WorkspaceFullTextSearchField()
{
    // The input goes with the widgets below, and the focus it leaves would reach a half-destroyed
    // field.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

bool WorkspaceFullTextSearchField::isDense() const
{
    // Both compact and desktopSidebar count as dense.
    return m_options.layout != WorkspaceFullTextSearchFieldLayout::standard;
}

void WorkspaceFullTextSearchField::buildTrailing()
{
    const bool dense = isDense();
    m_trailing = new QWidget;
    m_trailingLayout = new QHBoxLayout(m_trailing);
    m_trailingLayout->setContentsMargins(0, 0, dense ? 2 : 4, 0);
    m_trailingLayout->setSpacing(0);

    // Compact omits the toggle buttons and returns before the toggle connections, so the modes are
    // changed only through the compact menu button.
    const bool compact = m_options.layout == WorkspaceFullTextSearchFieldLayout::compact;
    m_modeButtons = new SearchModeButtons(dense, dense ? 15 : 18,
                                          compact ? SearchModeButtons::Toggles::omitted
                                                  : SearchModeButtons::Toggles::shown);
    m_trailingLayout->addWidget(m_modeButtons);
    connect(m_modeButtons, &SearchModeButtons::clearRequested, this,
            [this] { m_searchService.queryController().clear(); });
    if (compact) {
        m_modeButtons->clearButton()->setFixedSize(SearchToolbarButton::fixedSide,
                                                   SearchToolbarButton::fixedSide);
        m_compactMenuButton = new CompactSearchModeMenuButton(m_searchService);
        m_trailingLayout->addWidget(m_compactMenuButton);
        return;
    }
    connect(m_modeButtons, &SearchModeButtons::caseSensitiveToggleRequested, &m_searchService,
            &WorkspaceSearchService::toggleCaseSensitiveMode);
    connect(m_modeButtons, &SearchModeButtons::wholeWordToggleRequested, &m_searchService,
            &WorkspaceSearchService::toggleWholeWordMode);
    connect(m_modeButtons, &SearchModeButtons::regexToggleRequested, &m_searchService,
            &WorkspaceSearchService::toggleRegexMode);
}

void WorkspaceFullTextSearchField::buildStandard()
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_input);
    m_input->setMinimumHeight(standardTrailingMinHeight + 6);
    // In the standard layout the trailing area is a child of the input, not part of a layout, so
    // placeStandardTrailing positions it by hand.
    m_trailing->setParent(m_input);
    // This empty leading action reserves the slot that setTheme fills with the search icon.
    m_input->addAction(new QAction(m_input), QLineEdit::LeadingPosition);
}

void WorkspaceFullTextSearchField::buildDense()
{
    const bool compact = m_options.layout == WorkspaceFullTextSearchFieldLayout::compact;
    m_row = new QWidget;
    m_row->setCursor(Qt::IBeamCursor);
    auto* rowLayout = new QHBoxLayout(m_row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    rowLayout->addWidget(new SearchFieldIconSlot(compact ? 28 : 30, compact ? 14 : 15));
    // The shell draws the outline, so the input's own frame and the macOS focus rectangle are
    // turned off.
    m_input->setFrame(false);
    m_input->setAttribute(Qt::WA_MacShowFocusRect, false);
    rowLayout->addWidget(m_input, 1);
    rowLayout->addWidget(m_trailing);

    m_shell = new DesktopSidebarControlShell(m_clock);
    m_shell->setObjectName(m_options.outlineShellKey);
    m_shell->setChild(m_row);
    // Filters the shell to track hover; an Escape from any widget under the shell is also handled,
    // through isInField.
    m_shell->installEventFilter(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);
    // The frame fills the field: its shadows paint beside the field, not inside it.
    m_shell->setShadowSurface(this);
    // The trailing buttons are filtered too, so an Escape while one of them has focus still clears
    // the query or closes the field.
    for (auto* button : m_trailing->findChildren<QAbstractButton*>())
        button->installEventFilter(this);
}

void WorkspaceFullTextSearchField::setTheme(const AppThemeData& theme)
{
    m_theme = theme;
    const SearchAttentionFocusPalette palette = searchAttentionFocusPalette(theme);
    m_glow->setGlowShadows(palette.glowShadows);
    const QColor hint = QColor::fromRgba(theme.hintColor);
    // The mode buttons and a painted empty-query control alike.
    for (auto* button : m_trailing->findChildren<SearchToolbarButton*>())
        button->setTheme(theme);
    if (m_shell) {
        m_shell->setTheme(theme);
        m_shell->setAccentColor(palette.accentColor);
        m_shell->setFocusShadows(palette.focusShadows);
        for (auto* icon : m_row->findChildren<SearchFieldIconSlot*>())
            icon->setColor(hint);
        const bool compact = m_options.layout == WorkspaceFullTextSearchFieldLayout::compact;
        AppTextStyle style = compact ? theme.textTheme.labelSmall : theme.textTheme.bodySmall;
        style.weight = 600;
        m_input->setFont(scaledTextFont(QGuiApplication::font(), style, 1));
        // Transparent with no border or padding, so the shell's painting shows through the input.
        m_input->setStyleSheet(
            QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    } else {
        // In the standard layout the first action is the leading one added in buildStandard.
        const QList<QAction*> actions = m_input->actions();
        if (!actions.isEmpty())
            actions.front()->setIcon(app_icon::icon(QStringLiteral("search"), hint, 18));
    }
}

SearchToolbarButton* WorkspaceFullTextSearchField::clearButton() const
{
    return m_modeButtons->clearButton();
}

SearchToolbarButton* WorkspaceFullTextSearchField::caseSensitiveButton() const
{
    return m_modeButtons->caseSensitiveButton();
}

SearchToolbarButton* WorkspaceFullTextSearchField::wholeWordButton() const
{
    return m_modeButtons->wholeWordButton();
}

SearchToolbarButton* WorkspaceFullTextSearchField::regexButton() const
{
    return m_modeButtons->regexButton();
}

void WorkspaceFullTextSearchField::setEmptyQueryTrailing(QWidget* control)
{
    // m_emptyQueryTrailing is a QPointer, so if the previous control was already destroyed
    // elsewhere, this deletes null.
    delete m_emptyQueryTrailing;
    m_emptyQueryTrailing = control;
    if (control) {
        // Index 0 places the control before the mode buttons; refresh then shows it only while the
        // query is empty.
        m_trailingLayout->insertWidget(0, control);
        if (isDense())
            control->installEventFilter(this);
    }
    refresh();
}

void WorkspaceFullTextSearchField::setCloseRequestedHandler(std::function<void()> handler)
{
    m_closeRequested = std::move(handler);
}

void WorkspaceFullTextSearchField::focusInput()
{
    m_input->setFocus(Qt::OtherFocusReason);
}

bool WorkspaceFullTextSearchField::hasInputFocus() const
{
    return m_input->hasFocus();
}

bool WorkspaceFullTextSearchField::isQueryEmpty() const
{
    // Judged on the normalized query text rather than the raw text, so the result can differ from
    // a plain isEmpty on the input.
    return TextNormalizer::normalizeComparableText(m_searchService.queryController().text())
        .isEmpty();
}

void WorkspaceFullTextSearchField::refresh()
{
    const bool empty = isQueryEmpty();
    if (m_emptyQueryTrailing)
        m_emptyQueryTrailing->setVisible(empty);
    // While the query is empty, the mode buttons (and the compact menu button) hide and the
    // empty-query control shows; typing swaps them.
    m_modeButtons->setVisible(!empty);
    m_modeButtons->showState({!empty, m_searchService.isCaseSensitive(),
                              m_searchService.isWholeWord(), m_searchService.isRegexMode()});
    if (m_compactMenuButton) {
        m_compactMenuButton->setVisible(!empty);
        m_compactMenuButton->refresh();
    }
    if (!isDense()) {
        // The minimum height drops to 0 while empty, so the standard trailing area can shrink to
        // just the empty-query control, or to nothing.
        m_trailing->setMinimumHeight(empty ? 0 : standardTrailingMinHeight);
        placeStandardTrailing();
    }
}

// Places the trailing area against the input's right edge, centred vertically, and reserves its
// width as the right text margin. For a 300×40 input and a 100×34 trailing area: x = 299 + 1 − 100
// = 200, y = (40 − 34) / 2 = 3, and the right margin is 100. A zero-width area is hidden.
void WorkspaceFullTextSearchField::placeStandardTrailing()
{
    m_trailing->adjustSize();
    const QSize size = m_trailing->sizeHint();
    const QRect box = m_input->rect();
    m_trailing->setGeometry(box.right() + 1 - size.width(), (box.height() - size.height()) / 2,
                            size.width(), size.height());
    m_trailing->setVisible(size.width() > 0);
    QMargins margins = m_input->textMargins();
    margins.setRight(size.width());
    m_input->setTextMargins(margins);
}

void WorkspaceFullTextSearchField::onFocusChanged()
{
    // Only the input's own focus counts, so focusing a trailing button turns the glow and the
    // shell focus off.
    const bool focused = hasInputFocus();
    m_glow->setFocused(focused);
    if (m_shell)
        m_shell->setFocused(focused);
}

bool WorkspaceFullTextSearchField::isInField(QObject* object) const
{
    if (object == m_input)
        return true;
    if (!isDense())
        return false;
    // In dense layouts, anything whose parent chain reaches the shell belongs to the field.
    for (QObject* ancestor = object; ancestor; ancestor = ancestor->parent())
        if (ancestor == m_shell)
            return true;
    return false;
}

bool WorkspaceFullTextSearchField::handleEscape()
{
    // Clearing comes first; only an Escape with an already-empty query calls the close handler.
    if (!isQueryEmpty()) {
        m_searchService.queryController().clear();
        return true;
    }
    if (m_closeRequested) {
        m_closeRequested();
        return true;
    }
    return false;
}

bool WorkspaceFullTextSearchField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_shell) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
            const bool hovered = event->type() == QEvent::Enter;
            // Updates the shell only when the hover state actually changes, using m_hovered to
            // drop repeated Enter or Leave events.
            if (m_hovered != hovered) {
                m_hovered = hovered;
                m_shell->setHovered(hovered);
            }
        }
        return QWidget::eventFilter(watched, event);
    }
    // A resized standard input needs the overlaid trailing area moved to its new right edge.
    if (watched == m_input && event->type() == QEvent::Resize && !isDense())
        placeStandardTrailing();
    const bool isKey =
        event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    if (isKey && isInField(watched)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only a plain Escape is handled; with any modifier the event passes on unchanged.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            const bool handles = !isQueryEmpty() || m_closeRequested;
            // Accepting the ShortcutOverride claims the Escape for the widget, so it arrives as a
            // KeyPress rather than firing a shortcut. The method returns false here so the event
            // still reaches the widget, and it is acted on only as that KeyPress.
            if (event->type() == QEvent::ShortcutOverride) {
                if (handles)
                    event->accept();
                return false;
            }
            if (handleEscape())
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vellora
