/*
 * Builds the project dropdown's entries and runs the toolbar's project button. A click, or a
 * controller request through the link, calls showMenu(), which anchors a dropdown at the button in
 * window coordinates. That dropdown's finished signal clears m_menu, redraws the face and, for a
 * chosen index, emits projectSelected with the id mapped back from the entry value. setSelection
 * and setTheme only store state and redraw the face. showEvent tells the link the picker is shown,
 * so a request made earlier can open the menu.
 */
#include "presentation/kanban/kanban_project_picker.h"

#include "presentation/kanban/kanban_toolbar_parts.h"

#include <QVBoxLayout>

namespace vellora {

namespace kanban_project_menu {

std::vector<AnchoredDropdownMenuEntry<QString>>
entries(const std::vector<ConversationKanbanProjectOption>& options,
        const std::optional<QString>& selectedProjectId, const AppThemeData& theme)
{
    AnchoredDropdownContentRow look;
    look.textStyle = theme.textTheme.bodyMedium;
    look.textStyle.color = theme.colorScheme.onSurface;
    look.accentColor = QColor::fromRgba(theme.colorScheme.primary);

    std::vector<AnchoredDropdownMenuEntry<QString>> made;
    for (const ConversationKanbanProjectOption& option : options) {
        // A missing project id becomes the all-projects sentinel, so every entry carries a string
        // value.
        const QString value = option.projectId.value_or(allProjectsValue);
        AnchoredDropdownContentRow row = look;
        // Comparing optionals marks the all-projects entry when nothing is selected, since nullopt
        // equals nullopt.
        row.selected = option.projectId == selectedProjectId;
        // Only real projects get counts; for example, 12 conversations with 3 active reads "
        // (12/3)".
        if (option.projectId)
            row.suffix = QStringLiteral(" (%1/%2)")
                             .arg(option.conversationCount)
                             .arg(option.activeConversationCount);
        // The item key is the prefix followed by the entry value.
        made.push_back({value, option.label, itemKeyPrefix + value, true, false, row});
    }
    return made;
}

std::optional<QString> projectIdOf(const QString& value)
{
    // Inverse of the value mapping in entries(): any value equal to the sentinel maps to no
    // project.
    if (value == allProjectsValue)
        return std::nullopt;
    return value;
}

} // namespace kanban_project_menu

KanbanProjectPicker::KanbanProjectPicker(QWidget* parent)
    : QWidget(parent)
    , m_button(new KanbanToolbarMenuButton)
    , m_labeled(new KanbanToolbarLabeledControl(QStringLiteral("Project"), m_button, this))
{
    m_button->setObjectName(kanban_project_menu::pickerKey);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_labeled);
    // Fixed in both directions, so the picker keeps its own size inside the toolbar's flow.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_button, &QAbstractButton::clicked, this, &KanbanProjectPicker::showMenu);
}

KanbanProjectPicker::~KanbanProjectPicker()
{
    // Detached first, so the controller stops reaching a picker that is being destroyed.
    m_controllerLink.detach();
    // Closed with no index, which leaves nothing to select.
    if (m_menu)
        m_menu->close(std::nullopt);
}

void KanbanProjectPicker::setController(SidebarProjectPickerController* controller)
{
    m_controllerLink.setController(controller);
}

void KanbanProjectPicker::setSelection(const std::optional<QString>& selectedProjectId,
                                       const QString& selectedLabel,
                                       std::vector<ConversationKanbanProjectOption> options)
{
    m_selectedProjectId = selectedProjectId;
    m_selectedLabel = selectedLabel;
    // A menu that is already open keeps the rows it was built from; only the face is redrawn.
    m_options = std::move(options);
    refreshFace();
}

void KanbanProjectPicker::setTheme(const AppThemeData& theme)
{
    m_theme = theme;
    m_labeled->setTheme(theme);
    refreshFace();
}

void KanbanProjectPicker::refreshFace()
{
    KanbanToolbarMenuButtonFace face = KanbanToolbarMenuButtonFace::of(
        m_theme, font(), m_selectedLabel, isMenuOpen(), m_selectedProjectId.has_value());
    face.iconName = QStringLiteral("folder_open");
    m_button->setFace(std::move(face));
}

void KanbanProjectPicker::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // After the frame: a menu asked for before the picker was laid out opens at its place.
    m_controllerLink.pickerShown();
}

void KanbanProjectPicker::showMenu()
{
    // Ignores requests while hidden or while a menu is already open.
    if (!isVisible() || m_menu)
        return;
    QWidget* window = this->window();
    // The anchor is the button's rectangle in window coordinates.
    const QRectF anchor(m_button->mapTo(window, QPoint(0, 0)), m_button->size());
    AnchoredDropdownOptions options;
    options.menuKey = kanban_project_menu::menuKey;
    options.menuWidth = kanban_project_menu::width;
    // The board's chord that opens the menu closes it.
    options.dismissShortcutActivators = {QKeyCombination(Qt::ControlModifier, Qt::Key_5),
                                         QKeyCombination(Qt::MetaModifier, Qt::Key_5)};
    AnchoredDropdownMenuRows<QString> menu = anchoredDropdownMenuRows(
        kanban_project_menu::entries(m_options, m_selectedProjectId, m_theme),
        std::optional(m_selectedProjectId.value_or(kanban_project_menu::allProjectsValue)));
    m_menu = showAnchoredDropdownIndexMenu(this, anchor, kanban_project_menu::label, menu.rows,
                                           menu.focusedIndex, options);
    // The lambda owns the entry values, and the index the surface reports is looked up in them.
    connect(m_menu, &AnchoredDropdownSurface::finished, this,
            [this, values = std::move(menu.values)](std::optional<int> index) {
                // Cleared before refreshing and emitting, so the face shows a closed menu and a
                // slot may open it again.
                m_menu = nullptr;
                refreshFace();
                if (index)
                    emit projectSelected(kanban_project_menu::projectIdOf(values[size_t(*index)]));
            });
    // Redraws the face in its open state.
    refreshFace();
}

void KanbanProjectPicker::dismissMenu()
{
    if (m_menu)
        m_menu->close(std::nullopt);
}

} // namespace vellora

#include "moc_kanban_project_picker.cpp"
