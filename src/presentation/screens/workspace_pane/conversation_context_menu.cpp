/*
 * Runs the task context menu on an AnchoredDropdownSurface layer over a window. show builds the
 * main list from conversationMainMenuEntries, places it with ConversationContextMenuGeometry, and
 * creates the menu as a child of the layer. A chosen entry either stores a selection and closes
 * the layer with 0, or adds a submenu panel to the same layer. eventFilter opens a submenu at once
 * when the pointer enters it and closes it after the clock timer runs out. When the layer
 * finishes, finished carries the stored selection, which is empty unless one was chosen.
 */
#include "presentation/screens/workspace_pane/conversation_context_menu.h"

#include "core/dialog_status.h"
#include "core/utils/clock.h"
#include "presentation/screens/workspace_pane/prompt_menus.h"
#include "presentation/status_colors/status_color_resolver.h"
#include "presentation/widgets/anchored_dropdown_menu.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/conversation_status_dot.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace vellora {

namespace {

constexpr int submenuChevronSize = 18;

// The chevron at the end of a main entry that opens a submenu.
class SubmenuChevron final : public QWidget
{
public:
    SubmenuChevron(const QColor& color, QWidget* row)
        : QWidget(row)
        , m_color(color)
    {
        // The chevron lets the pointer through, so the row button still gets the Enter and Leave
        // events that drive the submenu.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The chevron sits at the row's right edge, inside its padding, and is centred vertically.
        // For example, a 32-pixel row puts it at y = (32 - 18) / 2 = 7.
        setGeometry(row->width() - AnchoredDropdownMenuList::rowPadding - submenuChevronSize,
                    (row->height() - submenuChevronSize) / 2, submenuChevronSize,
                    submenuChevronSize);
        // The row is on screen already.
        show();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        app_icon::paint(painter, QRectF(rect()), u"chevron_right", m_color);
    }

private:
    QColor m_color;
};

// After the layer has gone, the view of `window` under the point gets the secondary press and
// release and the context-menu request the window system would have sent it. The press landed
// on the layer, so the point is in the layer's window, whatever is stacked above it elsewhere.
void replaySecondaryClickAt(QWidget* window, const QPoint& global)
{
    // Nothing is replayed once the window is hidden or destroyed, or when the point lies outside
    // it.
    if (!window || !window->isVisible())
        return;
    const QPoint inWindow = window->mapFromGlobal(global);
    if (!window->rect().contains(inWindow))
        return;
    // The child under the point gets the events; with no child there, the window does.
    QWidget* child = window->childAt(inWindow);
    QWidget* target = child ? child : window;
    const QPointF local = target->mapFromGlobal(QPointF(global));
    // The events are posted, not sent, so they arrive after the layer's teardown has finished. The
    // press holds the right button, the release holds none, and then comes the mouse-reason
    // context-menu request.
    QCoreApplication::postEvent(target,
                                new QMouseEvent(QEvent::MouseButtonPress, local, QPointF(global),
                                                Qt::RightButton, Qt::RightButton, Qt::NoModifier));
    QCoreApplication::postEvent(target,
                                new QMouseEvent(QEvent::MouseButtonRelease, local, QPointF(global),
                                                Qt::RightButton, Qt::NoButton, Qt::NoModifier));
    QCoreApplication::postEvent(
        target, new QContextMenuEvent(QContextMenuEvent::Mouse, local.toPoint(), global));
}

std::optional<int> priorityOfDigit(const QKeyEvent& key)
{
    // Digits of the main row and of the keypad; a layout may need Shift for its digits.
    const Qt::KeyboardModifiers others =
        key.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (others != Qt::NoModifier || key.key() < Qt::Key_1 || key.key() > Qt::Key_5)
        return std::nullopt;
    return key.key() - Qt::Key_0;
}

AnchoredDropdownMenuList* menuListOf(const std::vector<AnchoredDropdownMenuRow>& rows,
                                     bool focusFirstRow, const AppThemeData& theme)
{
    // A primary colour of 0 counts as unset, and the list then gets an invalid QColor for its
    // check mark.
    const QColor check =
        theme.colorScheme.primary != 0 ? QColor::fromRgba(theme.colorScheme.primary) : QColor();
    // The main panel and every submenu share this width and row height.
    return new AnchoredDropdownMenuList(rows, int(ConversationContextMenuGeometry::width),
                                        int(ConversationContextMenuGeometry::rowHeight),
                                        std::nullopt, {}, check, focusFirstRow);
}

QPushButton* rowOf(const QWidget& list, const QString& key)
{
    // Rows are looked up by object name, which is their key. The code that uses the result expects
    // each key to match a button in the list.
    return list.findChild<QPushButton*>(key);
}

} // namespace

// Pairs a shown row with its label colour (invalid when it has none) and the selection it yields.
struct ConversationContextMenu::SubmenuRow
{
    AnchoredDropdownMenuRow row;
    QColor labelColor;
    ConversationMenuSelection selection;
};

ConversationContextMenu*
ConversationContextMenu::show(QWidget& context, const ConversationContextMenuRequest& request,
                              const ConversationContextMenuLook& look)
{
    // The constructor builds the close timer from the clock, so one must be given.
    Q_ASSERT(look.clock);
    if (!context.isVisible())
        return nullptr;
    QWidget* window = context.window();
    const std::vector<ConversationMainMenuEntry> entries =
        conversationMainMenuEntries(request.conversation);
    std::vector<AnchoredDropdownMenuRow> rows;
    for (const ConversationMainMenuEntry& entry : entries)
        rows.push_back({entry.label, entry.key, true, false, QIcon()});
    // The main list focuses its first row only when opened from the keyboard without an initial
    // submenu; otherwise the submenu's first row takes the focus.
    auto* list = menuListOf(rows, request.focusFirstOption && !request.initialSubmenu, look.theme);
    // The main panel's rect is computed without a submenu spot; placement() recomputes it once a
    // submenu opens.
    const QRect mainRect =
        ConversationContextMenuGeometry::place(
            QSizeF(window->size()), QPointF(window->mapFromGlobal(request.globalPosition)),
            int(entries.size()), std::nullopt)
            .main.toRect();
    // The layer belongs to the window and the menu belongs to the layer, so closing the layer and
    // deleting it also deletes the menu.
    auto* layer = new AnchoredDropdownSurface(window, mainRect, label, list, menuKey);
    auto* menu = new ConversationContextMenu(*layer, request, look);
    menu->m_entries = entries;
    menu->m_position = QPointF(window->mapFromGlobal(request.globalPosition));
    // A dismissal closes the layer without calling select, so finished carries an empty selection.
    connect(list, &AnchoredDropdownMenuList::dismissed, menu,
            [layer] { layer->close(std::nullopt); });
    // Row indices match m_entries because the rows were built from the entries in the same order.
    connect(list, &AnchoredDropdownMenuList::chosen, menu, [menu](int index) {
        const ConversationMainMenuEntry& entry = menu->m_entries[size_t(index)];
        if (entry.action)
            menu->select(ConversationMenuSelection::of(*entry.action));
        else if (entry.submenu)
            menu->openSubmenu(*entry.submenu);
    });
    const QColor hint = list->palette().color(QPalette::PlaceholderText);
    // m_mainRows stays index-parallel to m_entries; eventFilter and closeSubmenu rely on this.
    // Only entries that have a submenu get a chevron and a hover filter.
    for (const ConversationMainMenuEntry& entry : entries) {
        QPushButton* row = rowOf(*list, entry.key);
        menu->m_mainRows.push_back(row);
        if (entry.submenu) {
            new SubmenuChevron(hint, row);
            row->installEventFilter(menu);
        }
    }
    // The initial submenu is shown directly; no close is pending yet, so the timer needs no stop.
    if (request.initialSubmenu)
        menu->showSubmenu(*request.initialSubmenu);
    return menu;
}

ConversationContextMenu::ConversationContextMenu(AnchoredDropdownSurface& layer,
                                                 const ConversationContextMenuRequest& request,
                                                 const ConversationContextMenuLook& look)
    : QObject(&layer)
    , m_layer(&layer)
    , m_request(request)
    , m_look(look)
{
    m_submenuCloseTimer = look.clock->createTimer(this, [this] { closeSubmenu(); });
    // The layer is filtered so presses outside the panels and context-menu requests can be
    // handled.
    layer.installEventFilter(this);
    // The timer stops first, so a pending close cannot run while the layer is going away.
    connect(&layer, &AnchoredDropdownSurface::finished, this, [this] {
        m_submenuCloseTimer->stop();
        emit finished(m_selection);
    });
}

ConversationContextMenu::~ConversationContextMenu() = default;

void ConversationContextMenu::openSubmenu(ConversationSubmenu submenu)
{
    // Entering an entry or the panel cancels any pending close. Re-entering the open submenu does
    // not rebuild its panel.
    m_submenuCloseTimer->stop();
    if (m_activeSubmenu != submenu)
        showSubmenu(submenu);
}

void ConversationContextMenu::scheduleSubmenuClose()
{
    // Every leave restarts the timer, so the close comes 120 ms after the latest leave unless an
    // Enter stops it first.
    m_submenuCloseTimer->start(submenuCloseDelayMs);
}

ConversationContextMenuPlacement ConversationContextMenu::placement() const
{
    std::optional<ConversationSubmenuSpot> spot;
    if (m_activeSubmenu) {
        // This finds the active submenu's entry index, or 0 when no entry matches. Its rows are
        // built here only to count them.
        const auto entry =
            std::ranges::find(m_entries, m_activeSubmenu, &ConversationMainMenuEntry::submenu);
        spot = ConversationSubmenuSpot{
            .entryIndex = entry == m_entries.end() ? 0 : int(entry - m_entries.begin()),
            .rows = int(submenuRows(*m_activeSubmenu).size())};
    }
    return ConversationContextMenuGeometry::place(QSizeF(m_layer->size()), m_position,
                                                  int(m_entries.size()), spot);
}

std::vector<ConversationContextMenu::SubmenuRow>
ConversationContextMenu::submenuRows(ConversationSubmenu submenu) const
{
    const ConversationViewModel& task = m_request.conversation;
    std::vector<SubmenuRow> rows;
    switch (submenu) {
    case ConversationSubmenu::project:
        // Projects appear in request order. Only the task's current project is checked, and each
        // key embeds the project id.
        for (const Project& project : m_request.projects) {
            rows.push_back(
                {{project.name, QStringLiteral("conversation-menu-project-") + project.id, true,
                  project.id == task.projectId, QIcon()},
                 QColor(),
                 ConversationMenuSelection::moveTo(project.id)});
        }
        break;
    case ConversationSubmenu::priority:
        // Five fixed priorities, each label tinted with its priority colour.
        for (int priority = 1; priority <= 5; ++priority) {
            rows.push_back({{QString::number(priority),
                             QStringLiteral("conversation-menu-priority-%1").arg(priority), true,
                             priority == task.priority, QIcon()},
                            conversationPriorityColor(priority),
                            ConversationMenuSelection::withPriority(priority)});
        }
        break;
    case ConversationSubmenu::taskStatus:
    // Both submenus list the same statuses, with key prefixes that tell their rows apart. In both,
    // the task's own status is checked.
    case ConversationSubmenu::markAllPrompts: {
        const bool allPrompts = submenu == ConversationSubmenu::markAllPrompts;
        const StatusColorResolver colors(m_look.statusColors);
        for (const QString& status : DialogStatus::all()) {
            rows.push_back(
                {{status,
                  (allPrompts ? QStringLiteral("conversation-menu-all-prompts-")
                              : QStringLiteral("conversation-menu-status-")) +
                      status,
                  true, status == task.status, statusDotIcon(colors.resolve(status).accent)},
                 QColor(),
                 ConversationMenuSelection::withStatus(allPrompts
                                                           ? ConversationAction::markAllPrompts
                                                           : ConversationAction::changeStatus,
                                                       status)});
        }
        break;
    }
    }
    return rows;
}

void ConversationContextMenu::showSubmenu(ConversationSubmenu submenu)
{
    // The old panel hides at once but is deleted later, since it may still be handling the event
    // that led here.
    if (m_submenuPanel) {
        m_submenuPanel->hide();
        m_submenuPanel->deleteLater();
    }
    m_activeSubmenu = submenu;
    const std::vector<SubmenuRow> rows = submenuRows(submenu);
    std::vector<AnchoredDropdownMenuRow> shown;
    // m_submenuChoices is index-parallel to the shown rows, so the chosen index picks the right
    // selection.
    m_submenuChoices.clear();
    for (const SubmenuRow& row : rows) {
        shown.push_back(row.row);
        m_submenuChoices.push_back(row.selection);
    }
    // Focus is saved before the new list exists, in case building or adding it moves the focus.
    QPointer<QWidget> focused = QApplication::focusWidget();
    auto* list = menuListOf(shown, m_request.focusFirstOption, m_look.theme);
    for (const SubmenuRow& row : rows) {
        QPushButton* button = rowOf(*list, row.row.key);
        // Submenu rows are filtered so digit keys pressed on them reach selectsPriorityByDigit.
        button->installEventFilter(this);
        // Only priority rows have a valid label colour. The rule is appended so the button's
        // existing style stays.
        if (row.labelColor.isValid()) {
            button->setStyleSheet(button->styleSheet() +
                                  QStringLiteral("QPushButton { color: %1; }")
                                      .arg(row.labelColor.name(QColor::HexArgb)));
        }
    }
    // With no row focused the list holds the focus itself.
    list->installEventFilter(this);
    connect(list, &AnchoredDropdownMenuList::dismissed, this,
            [this] { m_layer->close(std::nullopt); });
    connect(list, &AnchoredDropdownMenuList::chosen, this,
            [this](int index) { select(m_submenuChoices[size_t(index)]); });
    // placement().submenu is set here because m_activeSubmenu was assigned above.
    m_submenuPanel = m_layer->addPanel(list, submenuKey, placement().submenu->toRect());
    m_submenuPanel->installEventFilter(this);
    // Focus is restored only if it was inside the layer. The single-shot call runs after the new
    // panel has taken the focus, and it is dropped if that widget is destroyed.
    if (!m_request.focusFirstOption && focused && m_layer->isAncestorOf(focused)) {
        // A submenu opened by the pointer leaves the keyboard where it was.
        QTimer::singleShot(0, focused, [focused] { focused->setFocus(Qt::OtherFocusReason); });
    }
}

void ConversationContextMenu::closeSubmenu()
{
    if (!m_activeSubmenu || !m_submenuPanel)
        return;
    // This check comes before hiding, because hiding the panel can move the focus out of it.
    const bool hadFocus = m_submenuPanel->isAncestorOf(QApplication::focusWidget());
    const ConversationSubmenu closed = *std::exchange(m_activeSubmenu, std::nullopt);
    m_submenuPanel->hide();
    m_submenuPanel->deleteLater();
    // The pointer is cleared so a later showSubmenu does not hide or delete this panel again.
    m_submenuPanel.clear();
    if (!hadFocus)
        return;
    // The keyboard goes back to the entry the submenu belonged to.
    for (size_t index = 0; index < m_entries.size(); ++index) {
        if (m_entries[index].submenu == closed)
            m_mainRows[index]->setFocus(Qt::OtherFocusReason);
    }
}

void ConversationContextMenu::select(const ConversationMenuSelection& selection)
{
    // The selection is stored before closing; the layer's finished handler emits it.
    m_selection = selection;
    m_layer->close(0);
}

bool ConversationContextMenu::selectsPriorityByDigit(const QKeyEvent& key)
{
    // Digits choose a priority only while the priority submenu is open.
    if (m_activeSubmenu != ConversationSubmenu::priority)
        return false;
    const std::optional<int> priority = priorityOfDigit(key);
    if (!priority)
        return false;
    select(ConversationMenuSelection::withPriority(*priority));
    return true;
}

void ConversationContextMenu::dismissAndForwardSecondaryPress(const QPoint& globalPosition)
{
    // The replay is tied to the layer's destruction, with qApp as the receiver context, because
    // the menu dies with the layer. The window is held by QPointer, so the replay is skipped if
    // the window goes first.
    connect(m_layer, &QObject::destroyed, qApp,
            [window = QPointer<QWidget>(m_layer->parentWidget()), globalPosition] {
                replaySecondaryClickAt(window, globalPosition);
            });
    m_layer->close(std::nullopt);
}

bool ConversationContextMenu::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The layer only sees presses outside the panels. A right press dismisses the menu and is
    // replayed. Other presses pass on to the layer, while context-menu requests are swallowed.
    if (watched == m_layer) {
        if (type == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            dismissAndForwardSecondaryPress(
                static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        }
        // The press is replayed to the view under it; the request that follows it is not
        // the layer's window's to answer.
        return type == QEvent::ContextMenu;
    }
    if (m_submenuPanel && watched == m_submenuPanel) {
        // Entering the panel cancels a close scheduled when the pointer left its entry; leaving
        // the panel schedules one.
        if (type == QEvent::Enter && m_activeSubmenu)
            openSubmenu(*m_activeSubmenu);
        else if (type == QEvent::Leave)
            scheduleSubmenuClose();
        return false;
    }
    if (type == QEvent::KeyPress) {
        // Key presses are consumed only for a digit inside the submenu panel; keys on the main
        // rows pass through.
        if (m_submenuPanel && m_submenuPanel->isAncestorOf(static_cast<QWidget*>(watched)))
            return selectsPriorityByDigit(*static_cast<QKeyEvent*>(event));
        return false;
    }
    const auto mainRow = std::ranges::find(m_mainRows, watched);
    if (mainRow != m_mainRows.end()) {
        const std::optional<ConversationSubmenu> submenu =
            m_entries[size_t(mainRow - m_mainRows.begin())].submenu;
        // The pointer moving from an entry to its panel triggers Leave and then the panel's Enter,
        // which stops the pending close.
        if (type == QEvent::Enter && submenu)
            openSubmenu(*submenu);
        else if (type == QEvent::Leave && submenu)
            scheduleSubmenuClose();
    }
    return false;
}

} // namespace vellora
