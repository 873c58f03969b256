/*
 * Builds the copy target menu from promptTargetMenuRows, hands it to
 * showAnchoredDropdownIndexMenu, and maps the chosen row index back to a target through the same
 * row list. The widget overload only turns its widget into a global rectangle and calls the
 * rectangle overload.
 */
#include "presentation/widgets/prompt_target_menu.h"

#include "core/prompt_target_presentation.h"
#include "presentation/theme/app_theme_data.h"
#include "presentation/widgets/anchored_dropdown_menu.h"

#include <QPointer>
#include <QRect>

namespace vellora {

AnchoredDropdownSurface* showPromptTargetMenu(QWidget& context, const QRect& globalAnchor,
                                              PromptTarget current, const AppThemeData& theme,
                                              std::function<void(PromptTarget)> onChosen)
{
    const QList<PromptTargetMenuRow> menuRows = promptTargetMenuRows(current);
    std::vector<AnchoredDropdownMenuRow> rows;
    std::optional<int> focused;
    for (const PromptTargetMenuRow& row : menuRows) {
        // Rows are pushed in menuRows' order, so an index the menu reports names the menuRows
        // entry at that index; focused is the position of the selected row, the last one if
        // several are selected.
        if (row.isSelected)
            focused = int(rows.size());
        rows.push_back({row.text,
                        QStringLiteral("promptTargetMenuItem-") + toStorageName(row.target), true,
                        row.isSelected, QIcon()});
    }
    AnchoredDropdownOptions options;
    options.menuKey = QStringLiteral("promptTargetMenu");
    if (theme.colorScheme.primary != 0)
        options.checkMarkColor = QColor::fromRgba(theme.colorScheme.primary);
    const QWidget* window = context.window();
    // The anchor is handed over in the coordinates of context's window, with the rectangle's size
    // unchanged.
    const QRectF box(window->mapFromGlobal(globalAnchor.topLeft()), globalAnchor.size());
    AnchoredDropdownSurface* surface = showAnchoredDropdownIndexMenu(
        &context, box, QStringLiteral("Copy target menu"), rows, focused, options);
    // With context as the receiver, the connection is dropped when context is deleted, so the
    // captured reference is used only while it exists; a null index is a dismissal and chooses
    // nothing.
    QObject::connect(
        surface, &AnchoredDropdownSurface::finished, &context,
        [&context, menuRows, onChosen = std::move(onChosen)](std::optional<int> index) {
            if (index && context.isVisible() && onChosen)
                onChosen(menuRows[*index].target);
        });
    return surface;
}

AnchoredDropdownSurface* showPromptTargetMenu(QWidget& anchor, PromptTarget current,
                                              const AppThemeData& theme,
                                              std::function<void(PromptTarget)> onChosen)
{
    return showPromptTargetMenu(anchor, QRect(anchor.mapToGlobal(QPoint(0, 0)), anchor.size()),
                                current, theme, std::move(onChosen));
}

} // namespace vellora
