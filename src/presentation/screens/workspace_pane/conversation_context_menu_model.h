#pragma once

#include "presentation/screens/workspace_pane/conversation_view_model.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

namespace vellora {

// What the task menu can do to its task.
enum class ConversationAction
{
    pin,
    moveToProject,
    priority,
    changeStatus,
    markAllPrompts,
    rename,
    taskNotes,
    remove,
};

// The lists that open beside the main entries.
enum class ConversationSubmenu
{
    project,
    priority,
    taskStatus,
    markAllPrompts,
};

// One row of the main panel: it acts at once or opens a submenu, never both.
struct ConversationMainMenuEntry
{
    std::optional<ConversationAction> action;
    std::optional<ConversationSubmenu> submenu;
    QString label;
    QString key;

    bool operator==(const ConversationMainMenuEntry&) const = default;
};

// The menu's answer: the action with the value chosen in its submenu.
struct ConversationMenuSelection
{
    ConversationAction action = ConversationAction::pin;
    std::optional<QString> projectId; // moveToProject
    std::optional<int> priority;      // priority
    std::optional<QString> status;    // changeStatus, markAllPrompts

    static ConversationMenuSelection of(ConversationAction action)
    {
        return {action, std::nullopt, std::nullopt, std::nullopt};
    }
    static ConversationMenuSelection moveTo(const QString& projectId)
    {
        return {ConversationAction::moveToProject, projectId, std::nullopt, std::nullopt};
    }
    static ConversationMenuSelection withPriority(int priority)
    {
        return {ConversationAction::priority, std::nullopt, priority, std::nullopt};
    }
    // `changeStatus` or `markAllPrompts`.
    static ConversationMenuSelection withStatus(ConversationAction action, const QString& status)
    {
        return {action, std::nullopt, std::nullopt, status};
    }

    bool operator==(const ConversationMenuSelection&) const = default;
};

// Pin or Unpin, "Set all prompts to" (only for a task with prompts), the two submenus of the
// status and priority, notes, rename, moving and deleting, in that order.
std::vector<ConversationMainMenuEntry>
conversationMainMenuEntries(const ConversationViewModel& conversation);

// Where the two panels stand, in the window's logical pixels.
struct ConversationContextMenuPlacement
{
    QRectF main;
    std::optional<QRectF> submenu;

    bool operator==(const ConversationContextMenuPlacement&) const = default;
};

// The submenu to place: the index of its entry in the main list and its number of rows.
struct ConversationSubmenuSpot
{
    int entryIndex = 0;
    int rows = 0;
};

struct ConversationContextMenuGeometry
{
    static constexpr qreal width = 220;
    static constexpr qreal rowHeight = 36;
    static constexpr qreal verticalPadding = 6;
    static constexpr qreal margin = 8;
    // The submenu overlaps the main panel by 4 px.
    static constexpr qreal submenuOffset = 216;

    // The main panel opened at `position` in a window of `window`, and beside it, on the right
    // where it fits and else on the left, the submenu level with its entry. Each panel is at
    // most as high as the window less the margins (never below one row) and scrolls beyond.
    static ConversationContextMenuPlacement place(const QSizeF& window, const QPointF& position,
                                                  int mainEntries,
                                                  std::optional<ConversationSubmenuSpot> submenu);
};

} // namespace vellora
