/*
 * Builds the drawer's scrollable column of tiles: project and backup commands, account, sync and
 * update commands, the theme and background selectors, the display settings, and two expandable
 * sections. It also paints the drawer's gradient. A command tile exists only when its callback is
 * set, and close-first tiles emit closeRequested before running the command. Display tiles write
 * straight to WorkspaceDisplaySettings, whose changed signal drives refresh() to re-read every
 * value into the existing tiles. A theme change rebuilds the whole column and carries over the
 * expanded sections, the scroll offset and the focus by object name. NavigationDrawerLayer dims
 * the screen, pins the drawer to its right edge and closes when the drawer asks.
 */
#include "presentation/screens/workspace_drawer/workspace_navigation_drawer.h"

#include "presentation/screens/workspace_drawer/drawer_rows.h"
#include "presentation/screens/workspace_drawer/drawer_selector_tiles.h"
#include "presentation/screens/workspace_drawer/workspace_display_settings.h"
#include "presentation/theme/app_theme_token_access.h"
#include "presentation/widgets/covering_layer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace vellora {

namespace {

// One display switch row: the setting it edits, its title and icon, and the subtitle for each
// switch state.
struct SwitchRow
{
    DisplaySwitch setting;
    // On means the setting is off (the separators' "Disable" rows).
    bool inverted;
    const char* title;
    const char* iconName;
    const char* subtitleOn;
    const char* subtitleOff;
};

// m_switches keeps indexes into this array, and refresh uses them to find each tile's row again.
// An inverted row shows the opposite of its value: statusSeparatorVisibility at its default true
// shows off, and turning that switch on stores false.
constexpr SwitchRow switchRows[] = {
    {DisplaySwitch::showConversationDescriptions, false, "Task content previews", "short_text",
     "Show prompt previews below each task", "Hide prompt previews below each task"},
    {DisplaySwitch::showFullPromptByDefault, false, "Show full prompt", "open_in_full",
     "Prompts show full text instead of previews", "Prompts show full text instead of previews"},
    {DisplaySwitch::rememberComposerSize, false, "Remember composer size", "height",
     "Keeps the resized input composer size permanently",
     "Keeps the resized input composer size permanently"},
    {DisplaySwitch::bumpAutosaveActivity, false, "Autosave bumps activity", "auto_awesome_motion",
     "Debounced autosaves can move the current task to the top",
     "Debounced autosaves keep task ordering stable while still saving"},
    {DisplaySwitch::setExecutingOnCopyWhenOpen, false, "Copy moves OPEN tasks to EXECUTING",
     "playlist_play", "When you Copy, OPEN prompts move to EXECUTING",
     "When you Copy, OPEN prompts stay OPEN"},
    {DisplaySwitch::pinSidebarHeader, false, "Pin top header section", "push_pin",
     "Keep title, search, and project fields pinned above the list",
     "Let title, search, and project fields scroll with the list"},
    {DisplaySwitch::statusSeparatorVisibility, true, "Disable status separator", "view_stream",
     "Hide separators between statuses", "Hide separators between statuses"},
    {DisplaySwitch::prioritySeparatorVisibility, true, "Disable priority separator", "linear_scale",
     "Hide separators between priorities", "Hide separators between priorities"},
};

// Listed in DesktopLeftPaneOption's order, so a segment index equals the option's integer value:
// hide 0, normal 1, wide 2, wider 3.
constexpr DesktopLeftPaneOption leftPaneOptions[] = {
    DesktopLeftPaneOption::hide, DesktopLeftPaneOption::normal, DesktopLeftPaneOption::wide,
    DesktopLeftPaneOption::wider};

QString notesSubtitle(DisplayNotesPlacement placement)
{
    return placement == DisplayNotesPlacement::first ? QStringLiteral("Show before task prompts")
                                                     : QStringLiteral("Show after task prompts");
}

// Every tile's badge takes the theme's accent gradient; callers add a tint afterwards where they
// need one.
DrawerMenuTile::Look accentLook(const AppThemeData& theme, const QString& title,
                                const QString& subtitle, const QString& icon)
{
    const AppGradientGlowTokens glow = appAccentGradientGlow(theme);
    return {.title = title,
            .subtitle = subtitle,
            .iconName = icon,
            .badgeStart = drawerColor(glow.start),
            .badgeEnd = drawerColor(glow.end)};
}

} // namespace

WorkspaceNavigationDrawer::WorkspaceNavigationDrawer(WorkspaceNavigationDrawerInputs inputs,
                                                     const AppThemeData& theme, QWidget* parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_theme(theme)
{
    setObjectName(QStringLiteral("workspaceNavigationDrawer"));
    setAccessibleName(QStringLiteral("Navigation drawer"));
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The drawer's gradient shows through the list.
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget "
                                           "{ background: transparent; }"));
    // The rows are as wide as the list, however long their texts.
    m_scroll->viewport()->installEventFilter(this);
    m_content = buildContent();
    m_scroll->setWidget(m_content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);
    // Every settings change, including ones made outside the drawer, updates the existing tiles in
    // place instead of rebuilding them.
    connect(&m_inputs.display, &WorkspaceDisplaySettings::changed, this,
            &WorkspaceNavigationDrawer::refresh);
}

QWidget* WorkspaceNavigationDrawer::buildContent()
{
    // Forgets the row pointers of any previous content first. build sets them again and leaves
    // m_leftPane or m_syncAlerts null when their row is not made.
    m_switches.clear();
    m_leftPane = nullptr;
    m_notes = nullptr;
    m_syncAlerts = nullptr;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 10, 12, 14);
    column->setSpacing(8);
    build(*column);
    column->addStretch(1);
    return content;
}

void WorkspaceNavigationDrawer::setTheme(const AppThemeData& theme)
{
    // An equal theme keeps the current rows, with their state and focus.
    if (theme == m_theme)
        return;
    m_theme = theme;
    // Every row holds the colours it was made with: the rows are made again.
    QStringList expanded;
    // Sections are matched by their header's object name, because the widgets themselves do not
    // survive the rebuild.
    for (const ExpandableDrawerSection* section :
         m_content->findChildren<ExpandableDrawerSection*>())
        if (section->isExpanded())
            expanded << section->header().objectName();
    // Focus is remembered by object name, so only a named widget inside the content can get it
    // back.
    const QWidget* focused = QApplication::focusWidget();
    const bool focusedInside = focused && m_content->isAncestorOf(focused);
    const QString focusedKey = focusedInside ? focused->objectName() : QString();
    const int offset = m_scroll->verticalScrollBar()->value();
    // The keys stay with the drawer's layer, not with whatever is next in the window.
    if (focusedInside && parentWidget())
        parentWidget()->setFocus(Qt::OtherFocusReason);

    // The row whose menu chose the theme is still on the stack: the old rows go after it.
    QWidget* old = m_scroll->takeWidget();
    old->hide();
    old->deleteLater();
    m_content = buildContent();
    for (ExpandableDrawerSection* section : m_content->findChildren<ExpandableDrawerSection*>())
        if (expanded.contains(section->header().objectName()))
            section->setExpanded(true);
    // Set here by hand because eventFilter sizes the content only when the viewport is resized.
    m_content->setFixedWidth(m_scroll->viewport()->width());
    m_scroll->setWidget(m_content);
    // Restores the old offset; the scroll bar clamps it to its range if the new content is
    // shorter.
    m_scroll->verticalScrollBar()->setValue(offset);
    if (!focusedKey.isEmpty())
        if (QWidget* row = m_content->findChild<QWidget*>(focusedKey))
            row->setFocus(Qt::OtherFocusReason);
    update();
}

void WorkspaceNavigationDrawer::addSection(QVBoxLayout& column, const QString& title,
                                           const QString& key)
{
    column.addSpacing(2);
    auto* separator = new DrawerSectionSeparator(title, m_theme, this);
    separator->setObjectName(key);
    column.addWidget(separator);
}

void WorkspaceNavigationDrawer::build(QVBoxLayout& column)
{
    const MaterialColorScheme& scheme = m_theme.colorScheme;
    // Adds a command tile, or adds nothing and returns null when the command is unset. With
    // closesFirst, the drawer emits closeRequested, which closes its layer, before the command
    // runs.
    const auto addCommand = [&](const DrawerMenuTile::Look& look, const QString& key,
                                const std::function<void()>& command,
                                bool closesFirst) -> DrawerMenuTile* {
        if (!command)
            return nullptr;
        auto* tile = new DrawerMenuTile(look, m_theme, this);
        tile->setObjectName(key);
        connect(tile, &QAbstractButton::clicked, this, [this, command, closesFirst] {
            if (closesFirst)
                emit closeRequested();
            command();
        });
        column.addWidget(tile);
        return tile;
    };

    column.addWidget(new DrawerShortcutHintCard(m_theme, this));

    addSection(column, QStringLiteral("Project settings"),
               QStringLiteral("drawerSectionSeparator-projectSettings"));
    const quint32 error = scheme.error;
    // A zero errorContainer falls back to the error colour, so the delete tint always has a
    // colour.
    const quint32 errorContainer = scheme.errorContainer ? scheme.errorContainer : scheme.error;
    DrawerMenuTile::Look rename =
        accentLook(m_theme, QStringLiteral("Rename a project"), {}, QStringLiteral("edit"));
    rename.tint = DrawerTileTint{drawerColor(0xFFE8D1A1, 0.32), drawerColor(0xFFA66A1F, 0.28)};
    // Rename and delete run their dialogs with the drawer still open; the backup and import
    // commands below close it first.
    addCommand(rename, QStringLiteral("drawerRenameProjectTile"), m_inputs.renameProject, false);
    DrawerMenuTile::Look remove = accentLook(m_theme, QStringLiteral("Delete a project"), {},
                                             QStringLiteral("delete_outline"));
    remove.tint = DrawerTileTint{drawerColor(errorContainer, 0.34), drawerColor(error, 0.22)};
    addCommand(remove, QStringLiteral("drawerDeleteProjectTile"), m_inputs.deleteProject, false);
    addCommand(accentLook(m_theme, QStringLiteral("Backup data"),
                          QStringLiteral("Create a backup ZIP of local data"),
                          QStringLiteral("archive")),
               QStringLiteral("drawerBackupDataTile"), m_inputs.backupData, true);
    addCommand(accentLook(m_theme, QStringLiteral("Import backup"),
                          QStringLiteral("Replace local data from a backup ZIP"),
                          QStringLiteral("restore_page")),
               QStringLiteral("drawerImportBackupTile"), m_inputs.importBackup, true);

    addSection(column, QStringLiteral("Account settings"),
               QStringLiteral("drawerSectionSeparator-accountSettings"));
    addCommand(accentLook(m_theme, QStringLiteral("Sync account"),
                          QStringLiteral("Register, log in, log out, and inspect the current sync "
                                         "session"),
                          QStringLiteral("manage_accounts")),
               QStringLiteral("drawerSyncAccountTile"), m_inputs.openSyncAccount, true);
    DrawerMenuTile* syncNow = addCommand(
        accentLook(m_theme, QStringLiteral("Sync now"),
                   QStringLiteral("Push local changes and pull updates from other devices"),
                   QStringLiteral("sync")),
        QStringLiteral("drawerSyncNowTile"), m_inputs.syncNow, true);
    // The badge factory is called only when the Sync now tile exists and a factory is given.
    if (syncNow && m_inputs.makeSyncNowBadge)
        syncNow->setTrailing(m_inputs.makeSyncNowBadge());
    addCommand(accentLook(m_theme, QStringLiteral("Check for updates"),
                          QStringLiteral("Look for a new desktop app version"),
                          QStringLiteral("system_update_alt")),
               QStringLiteral("drawerCheckForUpdatesTile"), m_inputs.checkForUpdates, true);
    if (DrawerMenuTile* alerts = addCommand(
            accentLook(m_theme, QStringLiteral("Sync alerts"),
                       QStringLiteral("Review sync items that could not be handled automatically"),
                       QStringLiteral("sync_problem")),
            QStringLiteral("drawerSyncAlertsTile"), m_inputs.openSyncAlerts, true)) {
        // Kept so that updateSyncAlerts can show or hide the tile later; its visibility is set
        // right away.
        m_syncAlerts = alerts;
        updateSyncAlerts();
    }

    addSection(column, QStringLiteral("UI settings"),
               QStringLiteral("drawerSectionSeparator-uiSettings"));
    column.addWidget(
        new DrawerThemeSelectorTile(m_inputs.themeSelector, m_inputs.themes, m_theme, this));
    column.addWidget(new DrawerBackgroundImageSelectorTile(
        m_inputs.backgroundSelector, m_inputs.backgrounds, m_inputs.clock, m_theme, this));

    WorkspaceDisplaySettings& display = m_inputs.display;
    // The offer is checked only while building, so a window resized afterwards keeps its row, or
    // lacks it, until the next rebuild.
    if (m_inputs.offersLeftPaneWidth && m_inputs.offersLeftPaneWidth()) {
        QStringList labels;
        for (const DesktopLeftPaneOption option : leftPaneOptions)
            labels << buttonLabel(option);
        // The current segment is the option's integer value, which matches leftPaneOptions' order.
        m_leftPane = new DrawerSegmentedTile(
            accentLook(m_theme, QStringLiteral("Left pane width"),
                       subtitle(display.leftPaneOption()), QStringLiteral("view_sidebar")),
            labels, int(display.leftPaneOption()), 6, m_theme, this);
        // The chosen index maps back through leftPaneOptions: hide collapses the pane, and the
        // others set and store a width.
        connect(m_leftPane, &DrawerSegmentedTile::segmentChosen, this,
                [this](int index) { m_inputs.display.setLeftPaneOption(leftPaneOptions[index]); });
        column.addWidget(m_leftPane);
    }

    for (const SwitchRow& row : switchRows) {
        // The switch shows on when the value differs from inverted: a plain row shows the value,
        // an inverted row its opposite.
        const bool on = display.value(row.setting) != row.inverted;
        auto* tile = new DrawerSwitchTile(
            accentLook(m_theme, QString::fromLatin1(row.title),
                       QString::fromLatin1(on ? row.subtitleOn : row.subtitleOff),
                       QString::fromLatin1(row.iconName)),
            on, m_theme, this);
        // The preference key makes each switch's name distinct, which setTheme relies on to
        // restore focus.
        tile->setObjectName(QStringLiteral("drawerSwitch-") + preferenceKey(row.setting));
        // row refers into the static switchRows array, so capturing it by reference stays valid
        // for the tile's whole life. The same inversion turns the switch state back into the
        // stored value.
        connect(tile, &DrawerSwitchTile::changeRequested, this, [this, &row](bool switchedOn) {
            m_inputs.display.setValue(row.setting, switchedOn != row.inverted);
        });
        // The row's index, taken from its address within switchRows, is paired with the tile for
        // refresh.
        m_switches.emplace_back(int(&row - switchRows), tile);
        column.addWidget(tile);
    }

    addCommand(accentLook(m_theme, QStringLiteral("Change status colors"),
                          QStringLiteral("Customize the color used for each task status across "
                                         "the app"),
                          QStringLiteral("palette")),
               QStringLiteral("drawerStatusColorsTile"), m_inputs.openStatusColors, true);

    // Segment 0 is first and segment 1 is last.
    m_notes = new DrawerSegmentedTile(
        accentLook(m_theme, QStringLiteral("Task notes position"),
                   notesSubtitle(display.notesPlacement()), QStringLiteral("sticky_note_2")),
        {QStringLiteral("First"), QStringLiteral("Last")},
        display.notesPlacement() == DisplayNotesPlacement::first ? 0 : 1, 0, m_theme, this);
    connect(m_notes, &DrawerSegmentedTile::segmentChosen, this, [this](int index) {
        m_inputs.display.setNotesPlacement(index == 0 ? DisplayNotesPlacement::first
                                                      : DisplayNotesPlacement::last);
    });
    column.addWidget(m_notes);

    column.addSpacing(2);
    // The section gets a factory that makes the directory listing under the parent widget it is
    // given.
    column.addWidget(new ExpandableDrawerSection(
        QStringLiteral("App directories"), QStringLiteral("drawerSectionSeparator-appDirectories"),
        [this](QWidget& parent) -> QWidget* {
            return new AppDirectoriesDrawerContent(m_inputs.listDirectories, m_inputs.clock,
                                                   m_theme, &parent);
        },
        m_theme, this));

    // The Legal section appears only when legal documents can be opened.
    if (m_inputs.openLegalDocuments) {
        column.addSpacing(2);
        column.addWidget(new ExpandableDrawerSection(
            QStringLiteral("Legal"), QStringLiteral("drawerSectionSeparator-legalSettings"),
            [this](QWidget& parent) { return buildLegalEntries(parent); }, m_theme, this));
    }
}

QWidget* WorkspaceNavigationDrawer::buildLegalEntries(QWidget& parent)
{
    struct LegalEntry
    {
        const char* title;
        const char* subtitle;
        const char* iconName;
        const char* key;
        LegalDocumentTab tab;
    };
    // A static table, built once and shared by every rebuild of the section.
    static constexpr LegalEntry entries[] = {
        {"Terms of Use and EULA", "Review the current service terms", "description",
         "drawerTermsTile", LegalDocumentTab::terms},
        {"Privacy Policy", "Review data handling and account rights", "privacy_tip",
         "drawerPrivacyPolicyTile", LegalDocumentTab::privacy},
        {"Open Source Notices", "Review third-party component licenses", "inventory_2",
         "drawerOpenSourceNoticesTile", LegalDocumentTab::openSource},
    };
    auto* body = new QWidget(&parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (const LegalEntry& entry : entries) {
        auto* tile = new DrawerMenuTile(accentLook(m_theme, QString::fromLatin1(entry.title),
                                                   QString::fromLatin1(entry.subtitle),
                                                   QString::fromLatin1(entry.iconName)),
                                        m_theme, body);
        tile->setObjectName(QString::fromLatin1(entry.key));
        // Closes first: the documents open over the whole window.
        connect(tile, &QAbstractButton::clicked, this, [this, tab = entry.tab] {
            emit closeRequested();
            m_inputs.openLegalDocuments(tab);
        });
        column->addWidget(tile);
    }
    // The account deletion tile exists only when its callback is set, and like the documents it
    // closes the drawer first.
    if (m_inputs.requestAccountDeletion) {
        const MaterialColorScheme& scheme = m_theme.colorScheme;
        DrawerMenuTile::Look look =
            accentLook(m_theme, QStringLiteral("Request account deletion"),
                       QStringLiteral("Queue deletion of account and server data"),
                       QStringLiteral("person_remove"));
        // The same fallback as the delete tile: a zero errorContainer uses the error colour.
        look.tint = DrawerTileTint{
            drawerColor(scheme.errorContainer ? scheme.errorContainer : scheme.error, 0.28),
            drawerColor(scheme.error, 0.20)};
        auto* tile = new DrawerMenuTile(look, m_theme, body);
        tile->setObjectName(QStringLiteral("drawerRequestAccountDeletionTile"));
        connect(tile, &QAbstractButton::clicked, this, [this] {
            emit closeRequested();
            m_inputs.requestAccountDeletion();
        });
        column->addWidget(tile);
    }
    return body;
}

void WorkspaceNavigationDrawer::updateSyncAlerts()
{
    // Hidden when no alerts query is given or the query returns false. Nothing happens when the
    // tile was never made.
    if (m_syncAlerts)
        m_syncAlerts->setVisible(m_inputs.hasSyncAlerts && m_inputs.hasSyncAlerts());
}

// Re-reads every value into the existing tiles. m_notes is always made by build, while the
// left-pane row may be absent.
void WorkspaceNavigationDrawer::refresh()
{
    const WorkspaceDisplaySettings& display = m_inputs.display;
    for (const auto& [index, tile] : m_switches) {
        const SwitchRow& row = switchRows[index];
        const bool on = display.value(row.setting) != row.inverted;
        tile->setOn(on);
        tile->setSubtitle(QString::fromLatin1(on ? row.subtitleOn : row.subtitleOff));
    }
    if (m_leftPane) {
        m_leftPane->setCurrent(int(display.leftPaneOption()));
        m_leftPane->setSubtitle(subtitle(display.leftPaneOption()));
    }
    m_notes->setCurrent(display.notesPlacement() == DisplayNotesPlacement::first ? 0 : 1);
    m_notes->setSubtitle(notesSubtitle(display.notesPlacement()));
}

bool WorkspaceNavigationDrawer::eventFilter(QObject* watched, QEvent* event)
{
    // Only the viewport is filtered, so watched is the viewport; the event is still passed on.
    if (event->type() == QEvent::Resize && m_content)
        m_content->setFixedWidth(static_cast<QWidget*>(watched)->width());
    return QWidget::eventFilter(watched, event);
}

void WorkspaceNavigationDrawer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const AppThemeTokens& tokens = appThemeTokens(m_theme);
    // A top-to-bottom gradient over the full height, then a line in the outline colour down the
    // left edge, where the drawer meets the screen.
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, drawerColor(tokens.drawerGradientTop));
    gradient.setColorAt(1, drawerColor(tokens.drawerGradientBottom));
    painter.fillRect(rect(), gradient);
    painter.setPen(drawerColor(m_theme.colorScheme.outlineVariant));
    painter.drawLine(0, 0, 0, height());
}

NavigationDrawerLayer::NavigationDrawerLayer(WorkspaceNavigationDrawerInputs inputs,
                                             const AppThemeData& theme, QWidget& screen)
    : DismissibleWindowLayer(screen)
{
    setObjectName(QStringLiteral("workspaceNavigationDrawerLayer"));
    // The drawer's closeRequested closes this layer, so every close-first tile dismisses it.
    m_drawer = new WorkspaceNavigationDrawer(std::move(inputs), theme, this);
    connect(m_drawer, &WorkspaceNavigationDrawer::closeRequested, this,
            &NavigationDrawerLayer::close);
    placeContent();
    // Shown above its siblings and focused at once, so keys reach the layer while it is open.
    show();
    raise();
    setFocus(Qt::PopupFocusReason);
}

void NavigationDrawerLayer::placeContent()
{
    const QWidget* screen = parentWidget();
    // At most 85% of the screen's width and never more than maxWidth: a 400-pixel screen gives 340
    // unless maxWidth is smaller. The drawer sits against the right edge at full height.
    const int width = std::min(WorkspaceNavigationDrawer::maxWidth, int(screen->width() * 0.85));
    m_drawer->setGeometry(screen->width() - width, 0, width, screen->height());
}

void NavigationDrawerLayer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The screen behind the drawer is dimmed with black at alpha 40 of 255.
    painter.fillRect(rect(), QColor(0, 0, 0, 40));
}

} // namespace vellora
