/*
 * Lists the main-menu rows for a task and computes where the main panel and an optional submenu
 * stand in the window. Rows are plain data from two helpers, each of which sets exactly one of
 * action or submenu. place works in logical pixels from the geometry constants. It first clamps
 * the main panel into the window, then sets the submenu beside it, level with the row that opens
 * it.
 */
#include "presentation/screens/workspace_pane/conversation_context_menu_model.h"

#include <algorithm>

namespace vellora {

namespace {

ConversationMainMenuEntry actionEntry(ConversationAction action, const QString& label,
                                      const QString& key)
{
    return {.action = action, .submenu = std::nullopt, .label = label, .key = key};
}

ConversationMainMenuEntry submenuEntry(ConversationSubmenu submenu, const QString& label,
                                       const QString& key)
{
    return {.action = std::nullopt, .submenu = submenu, .label = label, .key = key};
}

// `value` kept within low ... high; a high below low gives low.
qreal clampedTo(qreal value, qreal low, qreal high)
{
    // The inner max collapses an inverted range to low: clampedTo(50, 8, 2) is max(8, min(50, 8))
    // = 8.
    return std::max(low, std::min(value, std::max(low, high)));
}

} // namespace

std::vector<ConversationMainMenuEntry>
conversationMainMenuEntries(const ConversationViewModel& conversation)
{
    std::vector<ConversationMainMenuEntry> entries;
    entries.push_back(
        actionEntry(ConversationAction::pin,
                    conversation.isPinned ? QStringLiteral("Unpin") : QStringLiteral("Pin"),
                    QStringLiteral("conversationMenuPin")));
    // Without prompts this row is absent, so the list has 7 rows instead of 8 and every later
    // row's index drops by one.
    if (conversation.dialogCount > 0) {
        entries.push_back(submenuEntry(ConversationSubmenu::markAllPrompts,
                                       QStringLiteral("Set all prompts to"),
                                       QStringLiteral("conversationMenuMarkAllPrompts")));
    }
    entries.push_back(submenuEntry(ConversationSubmenu::taskStatus, QStringLiteral("Change status"),
                                   QStringLiteral("conversationMenuChangeStatus")));
    entries.push_back(submenuEntry(ConversationSubmenu::priority, QStringLiteral("Priority"),
                                   QStringLiteral("conversationMenuPriority")));
    entries.push_back(actionEntry(ConversationAction::taskNotes, QStringLiteral("Task notes"),
                                  QStringLiteral("conversationMenuTaskNotes")));
    entries.push_back(actionEntry(ConversationAction::rename, QStringLiteral("Rename"),
                                  QStringLiteral("conversationMenuRename")));
    entries.push_back(submenuEntry(ConversationSubmenu::project, QStringLiteral("Move to project"),
                                   QStringLiteral("conversationMenuMoveToProject")));
    entries.push_back(actionEntry(ConversationAction::remove, QStringLiteral("Delete"),
                                  QStringLiteral("conversationMenuDelete")));
    return entries;
}

ConversationContextMenuPlacement
ConversationContextMenuGeometry::place(const QSizeF& window, const QPointF& position,
                                       int mainEntries,
                                       std::optional<ConversationSubmenuSpot> submenu)
{
    // The cap is never under one row: in a 20 px high window, 20 − 16 = 4, so the cap is 36.
    const qreal cap = std::max(window.height() - 2 * margin, rowHeight);
    const auto heightOf = [cap](int rows) {
        // For example, 8 rows need 2·6 + 8·36 = 300, unless the cap is lower.
        return std::min(2 * verticalPadding + rows * rowHeight, cap);
    };
    // In a window narrower than the panel plus margins, this falls below margin, and clampedTo
    // then pins left at margin.
    const qreal rightmost = window.width() - width - margin;

    const qreal mainHeight = heightOf(mainEntries);
    const qreal left = clampedTo(position.x(), margin, rightmost);
    // For example, with a window 800 high and a panel 300 high, a click at y 700 gives top 800 −
    // 300 − 8 = 492.
    const qreal top = clampedTo(position.y(), margin, window.height() - mainHeight - margin);
    ConversationContextMenuPlacement placement{{left, top, width, mainHeight}, std::nullopt};
    if (!submenu)
        return placement;

    const qreal submenuHeight = heightOf(submenu->rows);
    // The submenu's top is the top of its row: panel top + padding + rows above. Entry 2 with top
    // 100 gives 100 + 6 + 72 = 178.
    const qreal anchorTop = top + verticalPadding + rowHeight * submenu->entryIndex;
    const qreal submenuTop = clampedTo(anchorTop, margin, window.height() - submenuHeight - margin);
    // For example, a window 1000 wide with left 600 needs 600 + 216 + 220 + 8 = 1044, which does
    // not fit, so the submenu goes to 600 − 216 = 384.
    const bool fitsOnTheRight = left + submenuOffset + width + margin <= window.width();
    const qreal submenuLeft =
        fitsOnTheRight ? left + submenuOffset : clampedTo(left - submenuOffset, margin, rightmost);
    placement.submenu = QRectF(submenuLeft, submenuTop, width, submenuHeight);
    return placement;
}

} // namespace vellora
