/*
 * Derives the timeline's text styles from the theme and computes, without widgets, the heights of
 * a prompt card, the notes card and the hint line at a given width. A card's height is its fixed
 * insets and gaps plus the measured prompt text, the attachment tile strip and the footer. The
 * footer's badges wrap beside the copy button. Widths are floored at 1 before measuring, and empty
 * texts count as one space.
 */
#include "presentation/screens/workspace_pane/dialog_timeline_layout_metrics.h"

#include "presentation/screens/workspace_pane/dialog_card_model.h"
#include "presentation/theme/app_theme_data.h"
#include "presentation/theme/app_theme_token_access.h"
#include "presentation/widgets/conversation_notes_segments.h"
#include "presentation/widgets/one_line_text_size.h"
#include "presentation/widgets/prompt_copy_split_button.h"
#include "presentation/widgets/text_measurement.h"
#include "presentation/widgets/wrap_measurement.h"

#include "core/utils/dialog_prompt_text_projection.h"

#include <algorithm>
#include <optional>
#include <tuple>

namespace vellora {

namespace {

// An empty text is measured as one space, so that an empty card keeps one line.
const QString& measuredText(const QString& text)
{
    static const QString space = QStringLiteral(" ");
    return text.isEmpty() ? space : text;
}

AppTextStyle withHeight(AppTextStyle style, double height)
{
    style.height = height;
    return style;
}

AppTextStyle withColor(AppTextStyle style, quint32 color)
{
    style.color = color;
    return style;
}

// Used for the notes title, which is measured on one line.
const TextLayoutLimits oneLine{1, false};

TextLayoutLimits atWidth(qreal maxWidth)
{
    // Only maxWidth is set; every other limit keeps its default.
    TextLayoutLimits limits;
    limits.maxWidth = maxWidth;
    return limits;
}

} // namespace

DialogTimelineLayoutMetrics DialogTimelineLayoutMetrics::fromTheme(const AppThemeData& theme,
                                                                   qreal textScale)
{
    const AppTextTheme& text = theme.textTheme;
    DialogTimelineLayoutMetrics metrics;
    metrics.textScale = textScale;
    // The cards must paint with these same styles, or built heights would differ from the measured
    // ones.
    metrics.promptTextStyle = withHeight(text.bodyMedium, 1.45);
    metrics.metaBadgeTextStyle = text.labelSmall;
    metrics.creationDateTextStyle = withColor(text.bodySmall, appOnSurfaceVariantColor(theme));
    // The copy button's style is not taken from the theme; only size and weight are set on a
    // default style.
    metrics.copyButtonTextStyle.size = 12;
    metrics.copyButtonTextStyle.weight = 600;
    metrics.notesTitleTextStyle = text.titleSmall;
    metrics.notesTitleTextStyle.weight = 700;
    metrics.notesTitleTextStyle.letterSpacing = -0.1;
    metrics.notesBodyTextStyle = withHeight(text.bodyMedium, 1.55);
    metrics.hintTextStyle = withColor(text.bodyMedium, theme.hintColor);
    return metrics;
}

qreal DialogTimelineLayoutMetrics::cardContentWidth(qreal cardWidth)
{
    // A 300 px card gives 280 px of content.
    return std::max(cardWidth - 2 * cardInset, 1.0);
}

QSizeF DialogTimelineLayoutMetrics::metaBadgeSize(const QString& text) const
{
    // A text 40 by 16 gives a badge 54 by 24.
    return oneLineTextSize(metaBadgeTextStyle, text, textScale) +
           QSizeF(2 * metaBadgePadding, 2 * metaBadgeVPadding);
}

QSizeF DialogTimelineLayoutMetrics::creationDateSize(const QString& text) const
{
    // The date gets no horizontal padding, only 4 px of extra height.
    return oneLineTextSize(creationDateTextStyle, text, textScale) + QSizeF(0, 4);
}

QSizeF DialogTimelineLayoutMetrics::copyButtonSize() const
{
    // The same for every card of a timeline: measured once per style and scale.
    thread_local std::optional<std::tuple<AppTextStyle, qreal, QSizeF>> measured;
    // One size is cached per thread. Comparing the stored style and scale keeps a changed theme or
    // text scale from reusing a stale size, but alternating between two styles remeasures each
    // time.
    if (!measured || std::get<0>(*measured) != copyButtonTextStyle ||
        std::get<1>(*measured) != textScale) {
        measured.emplace(copyButtonTextStyle, textScale,
                         PromptCopySplitButton::labelledSize(copyButtonTextStyle, textScale));
    }
    return std::get<2>(*measured);
}

QList<QSizeF>
DialogTimelineLayoutMetrics::footerBadgeSizes(const DialogCardFooterTexts& texts) const
{
    QList<QSizeF> sizes;
    // The age badge is always added, so the list is never empty.
    for (const QString& tag : texts.tags)
        sizes.append(tagBadgeSize(tag));
    if (texts.attachments)
        sizes.append(metaBadgeSize(*texts.attachments));
    sizes.append(metaBadgeSize(texts.age));
    if (texts.creationDate)
        sizes.append(creationDateSize(*texts.creationDate));
    return sizes;
}

qreal DialogTimelineLayoutMetrics::footerBadgeWidth(qreal contentWidth) const
{
    // With 280 px of content and a 90 px copy button, the badges get 280 − 10 − 90 = 180 px.
    return std::max(contentWidth - footerButtonGap - copyButtonSize().width(), 1.0);
}

qreal DialogTimelineLayoutMetrics::promptTextHeight(const QString& shownText,
                                                    qreal contentWidth) const
{
    return text_measurement::height(promptTextStyle, measuredText(shownText), textScale,
                                    atWidth(contentWidth));
}

int DialogTimelineLayoutMetrics::attachmentTileCount(int count, bool expanded)
{
    if (count < 1)
        return 0;
    if (expanded)
        return count;
    // A collapsed strip shows at most four tiles plus one tile for the rest. A count of 3 gives 3,
    // 4 gives 4 and 7 gives 5.
    return std::min(count, collapsedAttachmentTiles) + (count > collapsedAttachmentTiles ? 1 : 0);
}

qreal DialogTimelineLayoutMetrics::attachmentsSectionHeight(int count, bool expanded,
                                                            qreal contentWidth) const
{
    // With no attachments the section still takes 8 px.
    if (count < 1)
        return emptyAttachmentSection;
    const QList<QSizeF> tiles(attachmentTileCount(count, expanded),
                              QSizeF(attachmentTileSize, attachmentTileSize));
    // The tiles are 54 px squares measured at the content width, with a margin above and below the
    // strip.
    return wrapMeasurementHeight(tiles, contentWidth) + 2 * attachmentStripMargin;
}

qreal DialogTimelineLayoutMetrics::footerHeight(const DialogCardFooterTexts& texts,
                                                qreal contentWidth) const
{
    const QList<QSizeF> badges = footerBadgeSizes(texts);
    // The footer is never shorter than the copy button, even when the badges need less height.
    return std::max(wrapMeasurementHeight(badges, footerBadgeWidth(contentWidth)),
                    copyButtonSize().height());
}

qreal DialogTimelineLayoutMetrics::dialogExtentFor(const QString& shownText, int attachmentCount,
                                                   bool attachmentsExpanded,
                                                   const DialogCardFooterTexts& footer,
                                                   qreal width) const
{
    const qreal content = cardContentWidth(width);
    // Without the text, attachments and footer, the fixed part is 10 + 48 + 8 + 12 + 10 = 88 px.
    return cardInset + cardHeaderHeight + cardTextGap + promptTextHeight(shownText, content) +
           attachmentsSectionHeight(attachmentCount, attachmentsExpanded, content) +
           footerHeight(footer, content) + cardFooterBottomGap + cardInset;
}

qreal DialogTimelineLayoutMetrics::dialogExtentFor(const DialogListItem& item, bool expanded,
                                                   bool attachmentsExpanded, bool showCreationDate,
                                                   qint64 nowMs, qreal width) const
{
    // `expanded` goes to the prompt projection, so expanding a card changes its measured text and
    // height.
    return dialogExtentFor(
        dialogPromptProjection(item, expanded).text, item.attachmentCount, attachmentsExpanded,
        dialogCardFooterTexts(item, item.attachmentCount, showCreationDate, nowMs), width);
}

qreal DialogTimelineLayoutMetrics::notesTitleHeight() const
{
    // The title is measured on one line and never counts as less than the 22 px header minimum.
    return std::max(text_measurement::height(notesTitleTextStyle, notesTitle, textScale, oneLine),
                    notesHeaderMinHeight);
}

qreal DialogTimelineLayoutMetrics::notesBodyHeight(const QString& notes, qreal width) const
{
    // Laid out with the links' heavier weight, as the notes card paints them.
    const QString& text = measuredText(notes);
    const auto formats = conversationNotesFormats(
        conversationNotesRuns(conversationNotesSegments(text), {}, text), QColor());
    // The text inset is 28 + 28 + 4 + 12 = 72 px, so a 300 px notes card wraps its body in 228 px.
    return text_measurement::height(notesBodyTextStyle, text, textScale,
                                    atWidth(std::max(width - notesTextInset, 1.0)), formats);
}

qreal DialogTimelineLayoutMetrics::notesExtentFor(const QString& notes, qreal width) const
{
    // Apart from the title and body, the padding and gaps add 24 + 8 + 28 + 4 = 64 px.
    return notesTitleHeight() + 2 * notesCardVPadding + notesHeaderGap + 2 * notesPanelPadding +
           notesBodyHeight(notes, width) + notesBottomMargin;
}

qreal DialogTimelineLayoutMetrics::hintExtentFor(const QString& text, qreal width) const
{
    // This follows the same width and padding rule as DialogTimelineHint::extentFor: 8 px off each
    // side, a floor of 1, plus 4 px on top.
    return text_measurement::height(hintTextStyle, text, textScale,
                                    atWidth(std::max(width - 2 * hintHPadding, 1.0))) +
           hintTopPadding;
}

} // namespace vellora
