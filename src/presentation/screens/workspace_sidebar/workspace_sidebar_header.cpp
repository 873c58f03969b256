/*
 * Builds the top block of the sidebar and restyles it. The first row holds the icon and title,
 * plus a sync button and a navigation button when the services ask for them. Below it come the
 * full-text search field with a tag button, the project picker and a row of quick actions. The
 * constructor builds every control and `buildQuickActionRow` fills in the pointers for the
 * quick-action row. `setTheme` later restyles each control and skips the optional ones that were
 * never built. Every click is re-emitted as one of the header's own signals, and the header acts
 * on none of them itself.
 */
#include "presentation/screens/workspace_sidebar/workspace_sidebar_header.h"

#include "core/status_color_palette.h"
#include "presentation/screens/workspace_search/search_toolbar_button.h"
#include "presentation/screens/workspace_search/workspace_full_text_search_field.h"
#include "presentation/screens/workspace_sidebar/quick_action_button.h"
#include "presentation/screens/workspace_sidebar/sidebar_project_picker.h"
#include "presentation/screens/workspace_sidebar/status_filter_picker.h"
#include "presentation/screens/workspace_sidebar/sync_now_icon_button.h"
#include "presentation/screens/workspace_sidebar/workspace_sidebar.h"
#include "presentation/theme/app_style_classes.h"
#include "presentation/theme/app_text_font.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/vellora_header_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace vellora {

WorkspaceSidebarHeader::WorkspaceSidebarHeader(const WorkspaceSidebarHeaderServices& services,
                                               const ConversationStatusFilter& statusFilter,
                                               const AppThemeData& theme, QWidget* parent)
    : QWidget(parent)
    , m_theme(theme)
{
    // Spacing is zero, so the only vertical gaps between rows are the explicit `addSpacing` calls
    // (10, 12 and 8 pixels).
    auto* block = new QVBoxLayout(this);
    block->setContentsMargins(12, 10, 12, 10);
    block->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    m_headerIcon = new VelloraHeaderIcon(28, this);
    m_headerIcon->setObjectName(WorkspaceSidebar::headerIconKey);
    m_title = new QLabel(QStringLiteral("Vellora"), this);
    m_title->setTextFormat(Qt::PlainText);
    // Size and weight through the style sheet: a font set on the label alone is replaced by
    // the one it had when first polished as soon as the application's style sheet changes,
    // which it does at start-up once the saved theme is applied.
    setAppStyleClass(m_title, AppStyleClass::textStyleProperty, "titleMedium");
    // The style sheet is given the weight as well, because the 700 that `setTheme` puts on the
    // font alone would not outlast a style-sheet change.
    m_title->setStyleSheet(QStringLiteral("font-weight: 700;"));
    row->addWidget(m_headerIcon);
    // Stretch 1 lets the title take the spare width, which pushes the sync and navigation buttons
    // to the right edge.
    row->addWidget(m_title, 1);
    // Without a sync activity, `m_syncNow` stays null. `syncNowButton()` then returns null and
    // `setTheme` skips the button.
    if (services.syncActivity) {
        m_syncNow = new SyncNowIconButton(services.clock, *services.syncActivity, this);
        connect(m_syncNow, &QAbstractButton::clicked, this,
                &WorkspaceSidebarHeader::syncNowRequested);
        row->addWidget(m_syncNow);
    }
    // The menu icon is set only in `setTheme`, so this button has no icon until that call runs.
    if (services.hasNavigation) {
        m_navigationButton = new QToolButton(this);
        QToolButton* menu = m_navigationButton;
        menu->setObjectName(WorkspaceSidebar::openNavigationKey);
        menu->setIconSize(QSize(18, 18));
        menu->setAutoRaise(true);
        menu->setToolTip(QStringLiteral("Open navigation"));
        menu->setAccessibleName(QStringLiteral("Open navigation"));
        // With `TabFocus` the button can be reached with the Tab key, but a mouse click does not
        // give it focus.
        menu->setFocusPolicy(Qt::TabFocus);
        menu->setCursor(Qt::PointingHandCursor);
        connect(menu, &QToolButton::clicked, this, &WorkspaceSidebarHeader::navigationRequested);
        row->addWidget(menu);
    }
    block->addLayout(row);

    block->addSpacing(10);
    m_searchField = new WorkspaceFullTextSearchField(
        services.search, services.clock, WorkspaceFullTextSearchFieldOptions::sidebar(), this);
    // The tag button is released from its `unique_ptr` and handed to the search field. Its clicks
    // only re-emit `tagSearchRequested`.
    QAbstractButton* tagButton = makeTagDialogSearchButton(false).release();
    connect(tagButton, &QAbstractButton::clicked, this,
            &WorkspaceSidebarHeader::tagSearchRequested);
    m_searchField->setEmptyQueryTrailing(tagButton);
    block->addWidget(m_searchField);

    block->addSpacing(12);
    m_projectPicker = new SidebarProjectPicker(this);
    m_projectPicker->setController(&services.projectPickerController);
    connect(m_projectPicker, &SidebarProjectPicker::selectProjectRequested, this,
            &WorkspaceSidebarHeader::selectProjectRequested);
    connect(m_projectPicker, &SidebarProjectPicker::createProjectRequested, this,
            &WorkspaceSidebarHeader::createProjectRequested);
    block->addWidget(m_projectPicker);

    block->addSpacing(8);
    block->addWidget(buildQuickActionRow(services, statusFilter, theme));
}

QWidget* WorkspaceSidebarHeader::buildQuickActionRow(const WorkspaceSidebarHeaderServices& services,
                                                     const ConversationStatusFilter& statusFilter,
                                                     const AppThemeData& theme)
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The picker starts from the filter passed in and reports later changes through
    // `statusFilterChanged`. Its menu look carries only the theme until `setTheme` supplies status
    // colours.
    m_statusFilter =
        new ConversationStatusFilterPicker(ConversationStatusFilterPicker::Style::quickAction,
                                           statusFilter, StatusFilterMenuLook{.theme = theme}, row);
    m_statusFilter->setObjectName(WorkspaceSidebar::statusFilterKey);
    m_statusFilter->setController(&services.statusFilterPickerController);
    connect(m_statusFilter, &ConversationStatusFilterPicker::filterChanged, this,
            &WorkspaceSidebarHeader::statusFilterChanged);
    // Every control in this row gets stretch 1, so the visible ones split the width evenly. For
    // example, with no kanban button and the copy button hidden, the filter and the three toggles
    // each take a quarter.
    layout->addWidget(m_statusFilter, 1);

    // Each toggle gets an "On" and an "Off" text, e.g. "Group tasks by status (On)" and "Group
    // tasks by status (Off)". Its `valueChangeRequested` is wired straight to the header signal
    // passed in, so nothing here flips the toggle's value.
    const auto addToggle = [&](const QString& key, const QString& icon, const QString& label,
                               void (WorkspaceSidebarHeader::*requested)(bool)) {
        auto* toggle = new QuickActionToggleButton(key, icon, label + QStringLiteral(" (On)"),
                                                   label + QStringLiteral(" (Off)"), row);
        connect(toggle, &QuickActionToggleButton::valueChangeRequested, this, requested);
        layout->addWidget(toggle, 1);
        return toggle;
    };
    m_statusGroupingToggle = addToggle(
        WorkspaceSidebar::statusGroupingKey, QStringLiteral("category"),
        QStringLiteral("Group tasks by status"), &WorkspaceSidebarHeader::statusGroupingRequested);
    m_priorityGroupingToggle =
        addToggle(WorkspaceSidebar::priorityGroupingKey, QStringLiteral("segment"),
                  QStringLiteral("Group tasks by priority"),
                  &WorkspaceSidebarHeader::priorityGroupingRequested);
    m_priorityNumbersToggle = addToggle(
        WorkspaceSidebar::priorityNumbersKey, QStringLiteral("stacked_bar_chart"),
        QStringLiteral("Show priority numbers"), &WorkspaceSidebarHeader::priorityNumbersRequested);

    // Without kanban, `m_kanban` stays null; `setTheme`'s loop checks for that.
    if (services.hasKanban) {
        m_kanban = new QuickActionButton(WorkspaceSidebar::kanbanKey, QStringLiteral("view_kanban"),
                                         QStringLiteral("Kanban board"), row);
        connect(m_kanban, &QAbstractButton::clicked, this,
                &WorkspaceSidebarHeader::kanbanRequested);
        layout->addWidget(m_kanban, 1);
    }
    m_copySnippets =
        new QuickActionButton(WorkspaceSidebar::copyInitialSnippetsKey, QStringLiteral("copy_all"),
                              QStringLiteral("Copy initial snippets"), row);
    connect(m_copySnippets, &QAbstractButton::clicked, this,
            &WorkspaceSidebarHeader::copyInitialSnippetsRequested);
    // The copy button starts hidden and takes no space in the row until some other code shows it.
    m_copySnippets->hide();
    layout->addWidget(m_copySnippets, 1);
    return row;
}

void WorkspaceSidebarHeader::setTheme(const AppThemeData& theme,
                                      const StatusColorPalette* statusColors)
{
    // The copy must be stored before `m_headerIcon->setTheme(&m_theme)`, because the icon keeps
    // that pointer and paints with whatever `m_theme` holds.
    m_theme = theme;
    m_headerIcon->setTheme(&m_theme);
    // The title font is `titleMedium` with weight 700 and letter spacing -0.2. The style's colour
    // goes into the label palette's `WindowText`.
    AppTextStyle titleStyle = m_theme.textTheme.titleMedium;
    titleStyle.weight = 700;
    titleStyle.letterSpacing = -0.2;
    m_title->setFont(appTextFont(font(), titleStyle));
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, QColor::fromRgba(titleStyle.color));
    m_title->setPalette(titlePalette);
    if (m_syncNow)
        m_syncNow->setTheme(m_theme);
    if (m_navigationButton) {
        m_navigationButton->setIcon(
            app_icon::icon(u"menu", QColor::fromRgba(m_theme.colorScheme.onSurface), 18));
    }
    m_projectPicker->setTheme(m_theme);
    m_searchField->setTheme(m_theme);
    StatusFilterMenuLook look{.theme = m_theme};
    // When `statusColors` is null, the look's `statusColors` keeps its default value.
    if (statusColors)
        look.statusColors = *statusColors;
    m_statusFilter->setLook(look);
    // The toggles are cast to their `QuickActionButton` base so that all five fit in one
    // initializer list. The null check covers the optional kanban button.
    for (QuickActionButton* button :
         {static_cast<QuickActionButton*>(m_statusGroupingToggle),
          static_cast<QuickActionButton*>(m_priorityGroupingToggle),
          static_cast<QuickActionButton*>(m_priorityNumbersToggle), m_kanban, m_copySnippets}) {
        if (button)
            button->setTheme(m_theme);
    }
}

} // namespace vellora
