#pragma once

#include "core/status_color_palette.h"

#include <QIcon>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>

class QWidget;

namespace vellora {

class AnchoredDropdownSurface;
struct AppThemeData;

enum class DialogReorderAction
{
    moveUp,
    moveDown,
};

struct DialogReorderMenuRequest
{
    // The global rectangle of the control the menu opens from.
    QRect anchor;
    bool canMoveUp = false;
    bool canMoveDown = false;
    // Opened from the keyboard: the first enabled row takes the focus at once.
    bool focusFirstOption = false;
};

// A status's dot as menu rows show it before their label.
QIcon statusDotIcon(quint32 accent);

// The prompt's Move up / Move down menu on a layer over `context`'s window ("Prompt reorder
// menu"). `onChosen` runs only for a choice, and only while `context` still exists.
AnchoredDropdownSurface* showDialogReorderMenu(QWidget& context,
                                               const DialogReorderMenuRequest& request,
                                               const AppThemeData& theme,
                                               std::function<void(DialogReorderAction)> onChosen);

// The five statuses with `currentStatus` checked, opened at a pressed point inside the part of
// `view` that is in the window ("Prompt status menu"). `onChosen` gets the chosen status, the
// current one included; a dismissed menu calls nothing. Returns none, opening nothing, while
// `view` is not shown.
AnchoredDropdownSurface* showDialogStatusMenu(QWidget& view, const QPoint& globalPosition,
                                              const QString& currentStatus,
                                              const AppThemeData& theme,
                                              const StatusColorPalette& statusColors,
                                              std::function<void(const QString&)> onChosen);

} // namespace vellora
