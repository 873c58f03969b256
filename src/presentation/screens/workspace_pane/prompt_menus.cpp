/*
 * Opens the prompt reorder and status menus as placed dropdowns in the window of the widget that
 * asks. Each builds its rows, gets a rectangle from PromptMenuGeometry in window coordinates and
 * shows it through showPlacedDropdownIndexMenu. When the menu finishes, the chosen index is mapped
 * back to an action or a status for onChosen. Closing without a choice calls nothing.
 */
#include "presentation/screens/workspace_pane/prompt_menus.h"

#include "core/dialog_status.h"
#include "presentation/screens/workspace_pane/prompt_menu_geometry.h"
#include "presentation/status_colors/status_color_resolver.h"
#include "presentation/theme/app_theme_data.h"
#include "presentation/widgets/anchored_dropdown_menu.h"

#include <QPainter>
#include <QPixmap>
#include <QPointer>

namespace vellora {

namespace {

constexpr int statusDotSize = 10;

AnchoredDropdownOptions promptMenuOptions(const QString& key, const AppThemeData& theme)
{
    AnchoredDropdownOptions options;
    options.menuKey = key;
    options.itemHeight = int(PromptMenuGeometry::rowHeight);
    options.menuWidth = int(PromptMenuGeometry::width);
    // A primary of 0 leaves the check mark colour at the options' default.
    if (theme.colorScheme.primary != 0)
        options.checkMarkColor = QColor::fromRgba(theme.colorScheme.primary);
    return options;
}

// A rectangle of `window` in its own coordinates.
QRectF inWindow(const QWidget& window, const QRect& global)
{
    // Only the top-left point is mapped; the size is kept as it is.
    return {QPointF(window.mapFromGlobal(global.topLeft())), QSizeF(global.size())};
}

} // namespace

QIcon statusDotIcon(quint32 accent)
{
    QPixmap dot(statusDotSize, statusDotSize);
    // A new QPixmap's contents are undefined, so it is cleared first to keep the corners outside
    // the circle transparent.
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(accent));
    painter.drawEllipse(QRectF(dot.rect()));
    return QIcon(dot);
}

AnchoredDropdownSurface* showDialogReorderMenu(QWidget& context,
                                               const DialogReorderMenuRequest& request,
                                               const AppThemeData& theme,
                                               std::function<void(DialogReorderAction)> onChosen)
{
    // Indexed by the chosen row, so the order must match the rows below.
    static const DialogReorderAction actions[] = {DialogReorderAction::moveUp,
                                                  DialogReorderAction::moveDown};
    const std::vector<AnchoredDropdownMenuRow> rows = {
        {QStringLiteral("Move up"), QStringLiteral("dialogReorderMenuItemMoveUp"),
         request.canMoveUp, false, QIcon()},
        {QStringLiteral("Move down"), QStringLiteral("dialogReorderMenuItemMoveDown"),
         request.canMoveDown, false, QIcon()},
    };
    AnchoredDropdownOptions options = promptMenuOptions(QStringLiteral("dialogReorderMenu"), theme);
    options.focusFirstRow = request.focusFirstOption;
    QWidget* window = context.window();
    // The anchor arrives in global coordinates and is moved into the window's. toAlignedRect then
    // gives the smallest whole-pixel rectangle that contains the result.
    const QRect placed =
        PromptMenuGeometry::reorderMenu(QSizeF(window->size()), inWindow(*window, request.anchor))
            .toAlignedRect();
    AnchoredDropdownSurface* surface = showPlacedDropdownIndexMenu(
        window, placed, QStringLiteral("Prompt reorder menu"), rows, std::nullopt, options);
    // The context is the receiver, so if it is destroyed before the menu finishes, onChosen is
    // never called.
    QObject::connect(surface, &AnchoredDropdownSurface::finished, &context,
                     [onChosen = std::move(onChosen)](std::optional<int> index) {
                         if (index && onChosen)
                             onChosen(actions[*index]);
                     });
    return surface;
}

AnchoredDropdownSurface* showDialogStatusMenu(QWidget& view, const QPoint& globalPosition,
                                              const QString& currentStatus,
                                              const AppThemeData& theme,
                                              const StatusColorPalette& statusColors,
                                              std::function<void(const QString&)> onChosen)
{
    // Nothing is shown for a hidden view, and callers get nullptr.
    if (!view.isVisible())
        return nullptr;
    const StatusColorResolver colors(statusColors);
    std::vector<AnchoredDropdownMenuRow> rows;
    // Rows follow the order of DialogStatus::all(), and the finished handler indexes that same
    // list.
    for (const QString& status : DialogStatus::all()) {
        rows.push_back({status, QStringLiteral("dialog-status-context-item-") + status, true,
                        status == currentStatus, statusDotIcon(colors.resolve(status).accent)});
    }
    QWidget* window = view.window();
    // Bounded by the view as far as it is in the window: a tall card reaching beyond the
    // window's bottom must not push the menu off screen.
    const QRectF bounds = inWindow(*window, QRect(view.mapToGlobal(QPoint(0, 0)), view.size()))
                              .intersected(QRectF(window->rect()));
    // The press point becomes a 1×1 anchor. Example: a view at y 400 that is 500 high, in a
    // 600-high window, bounds the menu to y 400 to 600.
    const QRect placed = PromptMenuGeometry::statusMenu(
                             bounds, inWindow(*window, QRect(globalPosition, QSize(1, 1))))
                             .toAlignedRect();
    AnchoredDropdownSurface* surface = showPlacedDropdownIndexMenu(
        window, placed, QStringLiteral("Prompt status menu"), rows, std::nullopt,
        promptMenuOptions(QStringLiteral("dialog-status-context-menu"), theme));
    // The surface is the receiver here, so the choice still arrives if the view goes away first.
    QObject::connect(surface, &AnchoredDropdownSurface::finished, surface,
                     [onChosen = std::move(onChosen)](std::optional<int> index) {
                         if (index && onChosen)
                             onChosen(DialogStatus::all().at(*index));
                     });
    return surface;
}

} // namespace vellora
