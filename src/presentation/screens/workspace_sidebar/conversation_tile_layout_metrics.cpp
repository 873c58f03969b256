/*
 * Turns the theme and the list's settings into the styles and sizes task tiles are laid out by,
 * and measures a tile's height from its record alone. `fromTheme` builds one set of metrics; the
 * width, height and unfolding helpers build on each other, and `tileExtentFor` adds the fixed gaps
 * and heights of the optional rows to the title row. Every text goes through one-line or wrapped
 * measurement at `textScale`, the same calls `ConversationTileLayout::of` makes, so a tile laid
 * out later matches its measure.
 */
#include "presentation/screens/workspace_sidebar/conversation_tile_layout_metrics.h"

#include "application/services/workspace_quick_search_service.h"
#include "core/conversation_priority.h"
#include "core/utils/clock.h"
#include "core/utils/text_normalizer.h"
#include "core/utils/time_utils.h"
#include "domain/models/conversation_list_order_record.h"
#include "presentation/theme/app_theme_data.h"
#include "presentation/widgets/entry_highlights.h"
#include "presentation/widgets/one_line_text_size.h"
#include "presentation/widgets/text_measurement.h"

#include <algorithm>

namespace vellora {

namespace {

constexpr int regularWeight = 400;
constexpr int boldWeight = 700;
constexpr double previewLineHeight = 1.35;
constexpr double defaultPreviewSize = 12;

// An empty title is measured as one space, so that its row keeps one line.
const QString& measuredTitle(const QString& title)
{
    static const QString space = QStringLiteral(" ");
    // A reference is safe to return: the static space lives for the program, and a non-empty title
    // passes through as it is.
    return title.isEmpty() ? space : title;
}

} // namespace

bool conversationHasVisiblePreview(const QString& previewText, bool showDescriptions)
{
    // The raw text is normalised first, so a text that normalises to nothing shows no box; with
    // descriptions hidden it is not normalised at all.
    return showDescriptions && !TextNormalizer::previewText(previewText).isEmpty();
}

bool conversationHasVisiblePreviewText(const QString& normalizedPreview, bool showDescriptions)
{
    return showDescriptions && !normalizedPreview.isEmpty();
}

ConversationTileLayoutMetrics ConversationTileLayoutMetrics::fromTheme(const AppThemeData& theme,
                                                                       bool showPriorityNumbers,
                                                                       const Clock* clock,
                                                                       qreal textScale)
{
    const AppTextTheme& text = theme.textTheme;
    ConversationTileLayoutMetrics metrics;
    metrics.showPriorityNumbers = showPriorityNumbers;
    metrics.textScale = textScale;
    metrics.clock = clock;
    metrics.titleStyle = text.titleSmall;
    metrics.previewStyle = text.bodySmall;
    // Preview and age text take the theme's hint colour instead of their style's own.
    metrics.previewStyle.color = theme.hintColor;
    metrics.previewStyle.height = previewLineHeight;
    metrics.activityStyle = text.labelSmall;
    metrics.activityStyle.color = theme.hintColor;
    metrics.priorityStyle = text.labelSmall;
    // The priority label keeps the rest of label-small but sets its own size, weight, line height
    // and letter spacing here.
    metrics.priorityStyle.weight = regularWeight;
    metrics.priorityStyle.size = 10;
    metrics.priorityStyle.height = 1.0;
    metrics.priorityStyle.letterSpacing = -0.2;
    metrics.conflictChipStyle = text.labelSmall;
    metrics.conflictChipStyle.weight = boldWeight;
    metrics.conflictChipStyle.height = 1.0;
    metrics.badgeStyle = text.labelSmall;
    return metrics;
}

AppTextStyle ConversationTileLayoutMetrics::titleStyleFor(bool showDescriptions) const
{
    AppTextStyle style = titleStyle;
    // Only the weight changes, on a copy; `titleStyle` stays as it was.
    style.weight = showDescriptions ? boldWeight : regularWeight;
    return style;
}

qreal ConversationTileLayoutMetrics::previewHeight() const
{
    // A style with no size (0 or less) is measured as 12. Example: size 12, scale 1, line height
    // 1.35 and 2 lines give 32.4.
    const double size = previewStyle.size > 0 ? previewStyle.size : defaultPreviewSize;
    return size * textScale * previewStyle.height.value_or(previewLineHeight) * previewMaxLines;
}

qint64 ConversationTileLayoutMetrics::nowMs() const
{
    // Without a clock the wall clock is read on each call, so labels of one record can differ
    // across calls.
    return clock ? clock->nowMs() : vellora::nowMs();
}

QString ConversationTileLayoutMetrics::ageLabel(const ConversationListOrderRecord& record) const
{
    return formatRelativeTime(record.effectiveLastActivityAt(), nowMs());
}

QString ConversationTileLayoutMetrics::priorityLabel(int priority)
{
    // Normalised first, so the label always shows a number in 1..5.
    return QString::number(ConversationPriority::normalize(priority));
}

qreal ConversationTileLayoutMetrics::activityRowWidth(const QString& ageLabel, bool pinned,
                                                      int priority) const
{
    // Each piece adds its leading gap, in the order the layout places them: age, pin, priority.
    qreal width = oneLineTextSize(activityStyle, ageLabel, textScale).width();
    if (pinned)
        width += activityGap + pinSize;
    if (showPriorityNumbers) {
        width += activityGap +
                 oneLineTextSize(priorityStyle, priorityLabel(priority), textScale).width();
    }
    return width;
}

qreal ConversationTileLayoutMetrics::activityRowHeight() const
{
    // Measured from the tallest labels, not the shown ones, so the row has the same height on
    // every tile and an age change never moves it; the pin's size is its floor.
    qreal height =
        std::max(pinSize, oneLineTextSize(activityStyle, tallestAgeLabel, textScale).height());
    if (showPriorityNumbers) {
        height = std::max(height,
                          oneLineTextSize(priorityStyle, tallestPriorityLabel, textScale).height());
    }
    return height;
}

qreal ConversationTileLayoutMetrics::titleWidth(qreal width, qreal activityWidth)
{
    // The floor of 1 keeps text measurement from ever getting a zero or negative width.
    return std::max(width - leftInset - rightInset - statusDotSize - statusDotGap - activityWidth,
                    1.0);
}

bool ConversationTileLayoutMetrics::titleUnfolds(const QString& title,
                                                 const QList<TextMatchHighlight>& highlights,
                                                 bool showDescriptions, qreal titleWidth) const
{
    // With no highlights this is false without measuring anything.
    return !highlights.isEmpty() &&
           text_measurement::matchWouldOverflow(highlights, titleStyleFor(showDescriptions), title,
                                                textScale, titleWidth);
}

qreal ConversationTileLayoutMetrics::titleHeight(const QString& title,
                                                 const QList<TextMatchHighlight>& highlights,
                                                 bool showDescriptions, qreal titleWidth) const
{
    const AppTextStyle style = titleStyleFor(showDescriptions);
    // Only an unfolded title depends on `titleWidth`; a folded one is a single line whatever the
    // width.
    if (titleUnfolds(title, highlights, showDescriptions, titleWidth)) {
        TextLayoutLimits wrapped;
        wrapped.maxWidth = titleWidth;
        return text_measurement::height(style, title, textScale, wrapped);
    }
    // One line, whatever its width: measured once per title and style.
    return oneLineTextSize(style, measuredTitle(title), textScale).height();
}

qreal ConversationTileLayoutMetrics::titleRowHeight(const QString& title,
                                                    const QList<TextMatchHighlight>& highlights,
                                                    bool showDescriptions, qreal titleWidth) const
{
    return std::max(titleHeight(title, highlights, showDescriptions, titleWidth),
                    activityRowHeight());
}

qreal ConversationTileLayoutMetrics::tileExtentFor(const ConversationListOrderRecord& record,
                                                   const WorkspaceQuickSearchService& quickSearch,
                                                   bool showDescriptions, bool showProjectBadge,
                                                   qreal width) const
{
    return tileExtentFor(
        record,
        entryHighlights(quickSearch,
                        WorkspaceQuickSearchService::conversationCardTitleEntryId(record.id)),
        showDescriptions, showProjectBadge, width);
}

qreal ConversationTileLayoutMetrics::tileExtentFor(const ConversationListOrderRecord& record,
                                                   const QList<TextMatchHighlight>& titleHighlights,
                                                   bool showDescriptions, bool showProjectBadge,
                                                   qreal width) const
{
    // Only a match can unfold the title, so only then does the activity row's width count.
    qreal titleRow = 0;
    // With no matches the title cannot unfold, so the activity row is not measured and the full
    // tile width is passed, which the one-line height never reads.
    if (titleHighlights.isEmpty()) {
        titleRow = titleRowHeight(record.derivedTitle, {}, showDescriptions, width);
    } else {
        // With matches, the title width comes from the record's own age, pin and priority, as the
        // layout derives it from the content.
        const qreal activity = activityRowWidth(ageLabel(record), record.pinned, record.priority);
        titleRow = titleRowHeight(record.derivedTitle, titleHighlights, showDescriptions,
                                  titleWidth(width, activity));
    }
    qreal height = titleRow + topInset + bottomInset + 2 * outlineWidth;
    // Decided from the record's raw preview, normalised here, so the box is counted before any
    // summary arrives.
    if (conversationHasVisiblePreview(record.previewText, showDescriptions))
        height += previewGap + previewHeight();
    // The chip adds only its gap and fixed height; its width never changes the tile's height.
    if (record.conflictCopyLabel())
        height += conflictChipGap + conflictChipHeight;
    // The row counts whenever the badge is asked for, whether or not an open badge joins it.
    if (showProjectBadge)
        height += projectRowGap + projectRowHeight;
    return height;
}

} // namespace vellora
