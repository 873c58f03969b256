#pragma once

#include "presentation/theme/app_typography.h"

#include <QList>
#include <QSizeF>
#include <QString>

namespace vellora {

struct AppThemeData;
struct DialogCardFooterTexts;
struct DialogListItem;

// The numbers every timeline entry is laid out by. The timeline sizes its scroll range from
// them before any card exists, and the cards, the notes card and the hint line place their
// pieces by the same numbers, so a built entry is exactly as tall as it was measured.
struct DialogTimelineLayoutMetrics
{
    // The timeline list.
    static constexpr qreal timelinePadding = 12;
    static constexpr qreal entryGap = 8;

    // A prompt card, top to bottom: inset, header row, gap, text, attachment section, footer,
    // footer gap, inset.
    static constexpr qreal cardInset = 10;
    static constexpr qreal cardHeaderHeight = 48;
    static constexpr qreal cardTextGap = 8;
    static constexpr qreal cardFooterBottomGap = 12;
    static constexpr qreal cardCornerRadius = 14;
    // Space of the attachment section when there is nothing to show, and around the strip.
    static constexpr qreal emptyAttachmentSection = 8;
    static constexpr qreal attachmentStripMargin = 8;
    static constexpr qreal attachmentTileSize = 54;
    static constexpr int collapsedAttachmentTiles = 4;
    // Between the footer's badges and its copy button.
    static constexpr qreal footerButtonGap = 10;
    static constexpr qreal metaBadgePadding = 7;  // left and right
    static constexpr qreal metaBadgeVPadding = 4; // above and below

    // The notes card, top to bottom: padding, header (at least 22), gap, inner panel padding,
    // text, inner panel padding, padding, margin.
    static constexpr qreal notesCardVPadding = 12;
    static constexpr qreal notesCardHPadding = 14;
    static constexpr qreal notesHeaderMinHeight = 22;
    static constexpr qreal notesHeaderGap = 8;
    static constexpr qreal notesPanelPadding = 14;
    static constexpr qreal notesAccentBarWidth = 4;
    static constexpr qreal notesAccentGap = 12;
    static constexpr qreal notesBottomMargin = 4;
    // Card padding, panel padding, accent bar and its gap on both sides of the notes text.
    static constexpr qreal notesTextInset =
        2 * notesCardHPadding + 2 * notesPanelPadding + notesAccentBarWidth + notesAccentGap;

    // The hint line: padding left, top and right.
    static constexpr qreal hintHPadding = 8;
    static constexpr qreal hintTopPadding = 4;

    static inline const QString notesTitle = QStringLiteral("Task notes");

    qreal textScale = 1.0;
    AppTextStyle promptTextStyle;
    AppTextStyle metaBadgeTextStyle;
    AppTextStyle creationDateTextStyle;
    AppTextStyle copyButtonTextStyle;
    AppTextStyle notesTitleTextStyle;
    AppTextStyle notesBodyTextStyle;
    AppTextStyle hintTextStyle;

    static DialogTimelineLayoutMetrics fromTheme(const AppThemeData& theme, qreal textScale = 1.0);

    // The width the card's text, attachments and footer get inside a card `cardWidth` wide.
    static qreal cardContentWidth(qreal cardWidth);

    QSizeF metaBadgeSize(const QString& text) const;
    QSizeF tagBadgeSize(const QString& text) const { return metaBadgeSize(text); }
    QSizeF creationDateSize(const QString& text) const;
    QSizeF copyButtonSize() const;
    // The footer badges in the order they wrap.
    QList<QSizeF> footerBadgeSizes(const DialogCardFooterTexts& texts) const;
    // The width the footer's badges wrap in, beside the copy button.
    qreal footerBadgeWidth(qreal contentWidth) const;

    qreal promptTextHeight(const QString& shownText, qreal contentWidth) const;
    // The number of attachment tiles a strip shows: all when expanded, else four and, when
    // there are more, the tile that reveals the rest.
    static int attachmentTileCount(int count, bool expanded);
    qreal attachmentsSectionHeight(int count, bool expanded, qreal contentWidth) const;
    qreal footerHeight(const DialogCardFooterTexts& texts, qreal contentWidth) const;

    // A prompt card `width` wide showing `shownText` (the projection the card shows).
    qreal dialogExtentFor(const QString& shownText, int attachmentCount, bool attachmentsExpanded,
                          const DialogCardFooterTexts& footer, qreal width) const;
    qreal dialogExtentFor(const DialogListItem& item, bool expanded, bool attachmentsExpanded,
                          bool showCreationDate, qint64 nowMs, qreal width) const;

    qreal notesTitleHeight() const;
    qreal notesBodyHeight(const QString& notes, qreal width) const;
    qreal notesExtentFor(const QString& notes, qreal width) const;
    qreal hintExtentFor(const QString& text, qreal width) const;

    bool operator==(const DialogTimelineLayoutMetrics&) const = default;
};

} // namespace vellora
