#include "presentation/widgets/prompt_target_menu.h"

#include "core/prompt_target_presentation.h"
#include "presentation/theme/app_theme_data.h"
#include "presentation/widgets/anchored_dropdown_menu.h"

#include <QPointer>

namespace vellora {

AnchoredDropdownSurface* showPromptTargetMenu(QWidget& anchor, PromptTarget current,
                                              const AppThemeData& theme,
                                              std::function<void(PromptTarget)> onChosen)
{
    const QList<PromptTargetMenuRow> menuRows = promptTargetMenuRows(current);
    std::vector<AnchoredDropdownMenuRow> rows;
    std::optional<int> focused;
    for (const PromptTargetMenuRow& row : menuRows) {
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
    QWidget* window = anchor.window();
    const QRectF box(anchor.mapTo(window, QPoint(0, 0)), anchor.size());
    AnchoredDropdownSurface* surface = showAnchoredDropdownIndexMenu(
        &anchor, box, QStringLiteral("Copy target menu"), rows, focused, options);
    QObject::connect(surface, &AnchoredDropdownSurface::finished, &anchor,
                     [&anchor, menuRows, onChosen = std::move(onChosen)](std::optional<int> index) {
                         if (index && anchor.isVisible() && onChosen)
                             onChosen(menuRows[*index].target);
                     });
    return surface;
}

} // namespace vellora
