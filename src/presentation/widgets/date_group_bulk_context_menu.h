#pragma once

#include <QFuture>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class QWidget;

namespace vellora {

enum class DateGroupBulkMenuSelection
{
    expandAll,
    collapseAll,
};

// The menu's size and where it goes, in logical pixels.
struct DateGroupBulkMenuGeometry
{
    static constexpr int width = 220;
    static constexpr int rowHeight = 36;
    static constexpr int verticalPadding = 6;
    static constexpr int height = 2 * verticalPadding + 2 * rowHeight;
    static constexpr int margin = 8;
    static constexpr int anchorGap = 4;
};

// Where the menu opened at `position` stands in an overlay of `overlay` (both in the overlay's
// coordinates): its left edge at the position and its top 4 px below it, else 4 px above it,
// else as low as the overlay allows; never closer than 8 px to the overlay's left, top, right
// or bottom edge where the overlay is large enough, and at 8, 8 where it is not.
QRect dateGroupBulkMenuRect(const QSize& overlay, const QPoint& position);

// Opens the two-row menu that expands or collapses every date group of a list at
// `globalPosition`, over the window of `context`, and completes exactly once with the chosen
// row, or with none when the menu is dismissed (Escape, a press outside it, the window resized
// or gone). Without a context, or while its window is hidden or empty, it completes at once
// with none. The rows are keyed `itemKeyPrefix` + "-item-expand-all" and "-item-collapse-all",
// the menu's surface `menuKey`.
QFuture<std::optional<DateGroupBulkMenuSelection>>
showDateGroupBulkContextMenu(QWidget* context, const QString& itemKeyPrefix, const QString& menuKey,
                             const QPoint& globalPosition,
                             const QString& expandLabel = QStringLiteral("Expand all dates"),
                             const QString& collapseLabel = QStringLiteral("Collapse all dates"));

} // namespace vellora
