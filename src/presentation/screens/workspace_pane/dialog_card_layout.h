#pragma once

#include "presentation/screens/workspace_pane/dialog_card_model.h"

#include <QList>
#include <QRectF>

namespace vellora {

struct DialogTimelineLayoutMetrics;

// What decides where a card's pieces stand, besides its width.
struct DialogCardLayoutInputs
{
    QString status;
    QString versionLabel;
    bool showsImportSpinner = false;
    // The projection's text the card shows.
    QString shownText;
    int attachmentCount = 0;
    bool attachmentsExpanded = false;
    DialogCardFooterTexts footer;
};

// Where every piece of a prompt card stands, in the card's coordinates, by the numbers the
// timeline measures with: the card is exactly `height` tall, its extent.
struct DialogCardLayout
{
    // The header's buttons, its spinner, and the gaps between them.
    static constexpr qreal headerButtonSize = 32;
    static constexpr qreal spinnerSize = 14;
    static constexpr qreal spinnerStrokeWidth = 2;
    static constexpr qreal spinnerGap = 2;
    static constexpr qreal versionBadgeGap = 6;
    // Version history, delete and reorder, right of the version badge.
    static constexpr int headerActionCount = 3;

    QRectF statusBadge;
    QRectF expandButton;
    QRectF spinner;
    QRectF versionBadge;
    // The room of the header's action buttons.
    QRectF headerActions;
    QRectF text;
    // The attachment strip's room (8 px above and below it inside); an empty section when
    // there are no attachments.
    QRectF attachmentSection;
    // In the order the footer's badges wrap (`DialogTimelineLayoutMetrics::footerBadgeSizes`).
    QList<QRectF> footerBadges;
    QRectF copyButton;
    qreal height = 0;

    static DialogCardLayout of(const DialogTimelineLayoutMetrics& metrics,
                               const DialogCardLayoutInputs& inputs, qreal width);
};

} // namespace vellora
