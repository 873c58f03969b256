/*
 * Places every piece of a task tile from its resolved content, the list's metrics and a width. The
 * title row comes first, then the preview box, conflict chip and project row, each only when the
 * content has it, with `y` carrying the bottom of the last piece placed. Every width and height
 * comes from the same metrics calls that `tileExtentFor` sums, so the painted tile and the list's
 * measure come from the same numbers.
 */
#include "presentation/screens/workspace_sidebar/conversation_tile_layout.h"

#include "presentation/screens/workspace_sidebar/conversation_tile_layout_metrics.h"
#include "presentation/widgets/meta_badge.h"
#include "presentation/widgets/one_line_text_size.h"

#include <algorithm>

namespace vellora {

namespace {

using TileMetrics = ConversationTileLayoutMetrics;

// A box of `size` at `x`, centred on a row from `top` that is `rowHeight` tall.
QRectF centredInRow(qreal x, qreal top, qreal rowHeight, const QSizeF& size)
{
    // Example: a row from top 9 that is 20 tall holds a 10-tall box at y 14.
    return {QPointF(x, top + (rowHeight - size.height()) / 2), size};
}

QSizeF tileBadgeSize(const TileMetrics& metrics, const QString& label)
{
    return oneLineTextSize(metrics.badgeStyle, label, metrics.textScale) +
           QSizeF(2 * MetaBadge::horizontalPadding, 2 * MetaBadge::verticalPadding);
}

} // namespace

std::optional<QString> ConversationTileContent::openBadgeLabel() const
{
    // Zero or a negative count gives no badge; 3 gives "3 open".
    if (openDialogCount <= 0)
        return std::nullopt;
    return QString::number(openDialogCount) + QStringLiteral(" open");
}

ConversationTileLayout ConversationTileLayout::of(const ConversationTileLayoutMetrics& metrics,
                                                  const ConversationTileContent& content,
                                                  qreal width)
{
    ConversationTileLayout layout;
    const qreal left = TileMetrics::leftInset;
    const qreal right = width - TileMetrics::rightInset;
    // Clamped at 0 so a tile narrower than its insets still gets boxes of non-negative width.
    const qreal contentWidth = std::max(right - left, 0.0);

    // The title row: the dot, the title taking what is left, the activity row as narrow as its
    // content, all centred on the row.
    const qreal activityWidth =
        metrics.activityRowWidth(content.ageLabel, content.pinned, content.priority);
    // The title gets what the insets, the dot and the whole activity row leave, never less than 1.
    const qreal titleWidth = TileMetrics::titleWidth(width, activityWidth);
    layout.titleUnfolded = metrics.titleUnfolds(content.title, content.titleHighlights,
                                                content.showDescriptions, titleWidth);
    const qreal titleHeight = metrics.titleHeight(content.title, content.titleHighlights,
                                                  content.showDescriptions, titleWidth);
    const qreal activityHeight = metrics.activityRowHeight();
    // Rows start below the top outline and top inset: 1 + 8 = 9.
    const qreal rowTop = TileMetrics::outlineWidth + TileMetrics::topInset;
    const qreal rowHeight = std::max(titleHeight, activityHeight);

    layout.statusDot = centredInRow(left, rowTop, rowHeight,
                                    QSizeF(TileMetrics::statusDotSize, TileMetrics::statusDotSize));
    const qreal titleLeft = left + TileMetrics::statusDotSize + TileMetrics::statusDotGap;
    layout.title = centredInRow(titleLeft, rowTop, rowHeight, QSizeF(titleWidth, titleHeight));

    // The age gives up room first when the tile is too narrow for the whole row.
    const qreal activityTop = rowTop + (rowHeight - activityHeight) / 2;
    const qreal activityLeft = titleLeft + titleWidth;
    // Overflow is non-zero only once the title width has hit its floor of 1. Example at width 100
    // with a 70-wide activity row: the title keeps 1, the activity row starts at 29 and ends at 99
    // against a right edge of 92, so the age loses 7 and the pin and priority after it move left
    // by 7.
    const qreal overflow = std::max(activityLeft + activityWidth - right, 0.0);
    const QSizeF age = oneLineTextSize(metrics.activityStyle, content.ageLabel, metrics.textScale);
    // Only the age's width shrinks, down to 0; its height stays, and the painter clips its text to
    // this box.
    layout.age = centredInRow(activityLeft, activityTop, activityHeight,
                              QSizeF(std::max(age.width() - overflow, 0.0), age.height()));
    qreal x = layout.age.right();
    if (content.pinned) {
        x += TileMetrics::activityGap;
        layout.pin = centredInRow(x, activityTop, activityHeight,
                                  QSizeF(TileMetrics::pinSize, TileMetrics::pinSize));
        x = layout.pin.right();
    }
    if (metrics.showPriorityNumbers) {
        x += TileMetrics::activityGap;
        const QSizeF number = oneLineTextSize(
            metrics.priorityStyle, TileMetrics::priorityLabel(content.priority), metrics.textScale);
        layout.priority = centredInRow(x, activityTop, activityHeight, number)
                              .translated(0, -TileMetrics::priorityLift);
    }

    // From here each optional piece adds its gap and height to `y` in the same amounts
    // `tileExtentFor` adds them.
    qreal y = rowTop + rowHeight;
    if (content.showsPreview) {
        y += TileMetrics::previewGap;
        layout.preview = QRectF(left, y, contentWidth, metrics.previewHeight());
        y = layout.preview.bottom();
    }
    if (content.conflictLabel) {
        y += TileMetrics::conflictChipGap;
        const qreal labelWidth =
            oneLineTextSize(metrics.conflictChipStyle, *content.conflictLabel, metrics.textScale)
                .width();
        const qreal fixed = 2 * TileMetrics::conflictChipPadding +
                            TileMetrics::conflictChipIconSize + TileMetrics::conflictChipIconGap;
        // The chip hugs its label but stops at the content width, unless that is below the fixed
        // part. The fixed part is 8 + 8 + 13 + 5 = 34; at a content width of 20 the chip is 34
        // wide and its label box 0.
        const qreal chipWidth = std::min(fixed + labelWidth, std::max(contentWidth, fixed));
        layout.conflictChip = QRectF(left, y, chipWidth, TileMetrics::conflictChipHeight);
        const qreal iconLeft = left + TileMetrics::conflictChipPadding;
        layout.conflictIcon = centredInRow(
            iconLeft, y, TileMetrics::conflictChipHeight,
            QSizeF(TileMetrics::conflictChipIconSize, TileMetrics::conflictChipIconSize));
        const qreal labelLeft = layout.conflictIcon.right() + TileMetrics::conflictChipIconGap;
        layout.conflictLabel = QRectF(
            labelLeft, y,
            std::max(layout.conflictChip.right() - TileMetrics::conflictChipPadding - labelLeft,
                     0.0),
            TileMetrics::conflictChipHeight);
        y = layout.conflictChip.bottom();
    }
    if (content.projectName) {
        y += TileMetrics::projectRowGap;
        layout.projectRow = QRectF(left, y, contentWidth, TileMetrics::projectRowHeight);
        layout.projectBadge = centredInRow(left, y, TileMetrics::projectRowHeight,
                                           tileBadgeSize(metrics, *content.projectName));
        // The open badge sits right of the project badge and only inside the project row, so open
        // prompts are counted only while the tile names its project.
        if (const std::optional<QString> open = content.openBadgeLabel()) {
            layout.openBadge =
                centredInRow(layout.projectBadge.right() + TileMetrics::projectBadgeGap, y,
                             TileMetrics::projectRowHeight, tileBadgeSize(metrics, *open));
        }
        y = layout.projectRow.bottom();
    }
    // Closes with the bottom inset and bottom outline, mirroring the top, so the sum is the one
    // `tileExtentFor` makes for the same pieces.
    layout.height = y + TileMetrics::bottomInset + TileMetrics::outlineWidth;
    return layout;
}

} // namespace vellora
