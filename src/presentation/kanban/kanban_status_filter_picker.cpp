/*
 * Runs the toolbar's status filter button. The button's face, glyph and tooltip are rebuilt by
 * refreshFace from the stored filter and look. A click, or a controller request through the link,
 * calls showFilterMenu(), which opens the shared status filter menu at the button. The menu's
 * filterChanged is forwarded straight out, and its finished signal clears m_surface. The picker's
 * own filter changes only through setFilter.
 */
#include "presentation/kanban/kanban_status_filter_picker.h"

#include "presentation/kanban/kanban_toolbar_parts.h"
#include "presentation/screens/workspace_sidebar/status_filter_shortcut.h"
#include "presentation/status_colors/status_color_resolver.h"
#include "presentation/theme/app_theme_token_access.h"
#include "presentation/widgets/anchored_dropdown_menu.h"

#include <QVBoxLayout>

namespace vellora {

KanbanStatusFilterPicker::KanbanStatusFilterPicker(const ConversationStatusFilter& filter,
                                                   const StatusFilterMenuLook& look,
                                                   QWidget* parent)
    : QWidget(parent)
    , m_filter(filter)
    , m_look(look)
    , m_button(new KanbanToolbarMenuButton)
    , m_labeled(new KanbanToolbarLabeledControl(QStringLiteral("Status"), m_button, this))
{
    m_button->setObjectName(key);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_labeled);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A click opens the menu without focusing its first option.
    connect(m_button, &QAbstractButton::clicked, this, [this] { showFilterMenu(false); });
    // The constructor themes and draws the face itself, since the look and filter arrive as
    // constructor arguments.
    m_labeled->setTheme(m_look.theme);
    refreshFace();
}

KanbanStatusFilterPicker::~KanbanStatusFilterPicker()
{
    m_controllerLink.detach();
    if (m_surface)
        m_surface->close(std::nullopt);
}

QList<QKeyCombination> KanbanStatusFilterPicker::commandChords()
{
    // Ctrl+3 and Meta+3 are both listed so that the chord works with either modifier; they are
    // passed to the menu so that the same chord closes it.
    return {QKeyCombination(Qt::ControlModifier, Qt::Key_3),
            QKeyCombination(Qt::MetaModifier, Qt::Key_3)};
}

void KanbanStatusFilterPicker::setFilter(const ConversationStatusFilter& filter)
{
    // An equal filter skips the redraw.
    if (filter == m_filter)
        return;
    m_filter = filter;
    refreshFace();
}

void KanbanStatusFilterPicker::setLook(const StatusFilterMenuLook& look)
{
    m_look = look;
    m_labeled->setTheme(look.theme);
    refreshFace();
}

void KanbanStatusFilterPicker::setController(ConversationStatusFilterPickerController* controller)
{
    m_controllerLink.setController(controller);
}

void KanbanStatusFilterPicker::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // After the frame, once the button has its place: a request that waited opens beside it.
    m_controllerLink.pickerShown();
}

void KanbanStatusFilterPicker::refreshFace()
{
    const AppThemeTokens& tokens = appThemeTokens(m_look.theme);
    // Highlighted in the active-filter colours while filtering or while the menu is open.
    KanbanToolbarMenuButtonFace face = KanbanToolbarMenuButtonFace::of(
        m_look.theme, font(), m_filter.buttonLabel(), isFilterMenuOpen(),
        m_filter.isFiltering() || isFilterMenuOpen(),
        {QColor::fromRgba(tokens.activeFilterForeground),
         QColor::fromRgba(tokens.activeFilterBackground),
         QColor::fromRgba(tokens.activeFilterBorder)});
    // The leading glyph switches between dots and the filter icon along with the filter.
    face.leading = KanbanStatusFilterGlyph::of(m_filter, glyphSize, m_look.theme,
                                               StatusColorResolver(m_look.statusColors));
    m_button->setFace(std::move(face));
    // The same text serves as both the tooltip and the accessible description.
    const QString tip = conversationStatusFilterToolTip(m_filter);
    m_button->setToolTip(tip);
    m_button->setAccessibleDescription(tip);
}

void KanbanStatusFilterPicker::showFilterMenu(bool focusFirstOption)
{
    // Ignores requests while hidden or while a menu is already open.
    if (!isVisible() || m_surface)
        return;
    // Unlike the project picker, this anchor uses global coordinates.
    const QRect anchor(m_button->mapToGlobal(QPoint(0, 0)), m_button->size());
    const StatusFilterMenuHandle opened = showConversationStatusFilterMenu(
        *m_button, anchor, m_filter, m_look, focusFirstOption, commandChords());
    m_surface = opened.surface;
    // Each change made in the menu goes out at once, while the menu is still open; the stored
    // filter waits for setFilter.
    connect(opened.menu, &ConversationStatusFilterMenu::filterChanged, this,
            &KanbanStatusFilterPicker::filterChanged);
    connect(opened.surface, &AnchoredDropdownSurface::finished, this, [this] {
        // Cleared before the redraw, so the face leaves its open highlight.
        m_surface = nullptr;
        refreshFace();
    });
    // Redraws the face in its open state.
    refreshFace();
}

void KanbanStatusFilterPicker::dismissFilterMenu()
{
    if (m_surface)
        m_surface->close(std::nullopt);
}

} // namespace vellora

#include "moc_kanban_status_filter_picker.cpp"
