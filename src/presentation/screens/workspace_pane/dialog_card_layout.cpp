#include "presentation/screens/workspace_pane/dialog_card_layout.h"

#include "presentation/screens/workspace_pane/dialog_timeline_layout_metrics.h"
#include "presentation/widgets/wrap_measurement.h"

namespace vellora {

namespace {

using Metrics = DialogTimelineLayoutMetrics;

// A box of `size` centred on the header row's middle, starting at `x`.
QRectF inHeaderRow(qreal x, const QSizeF& size)
{
    const qreal middle = Metrics::cardInset + Metrics::cardHeaderHeight / 2;
    return {QPointF(x, middle - size.height() / 2), size};
}

} // namespace

DialogCardLayout DialogCardLayout::of(const DialogTimelineLayoutMetrics& metrics,
                                      const DialogCardLayoutInputs& inputs, qreal width)
{
    DialogCardLayout layout;
    const qreal left = Metrics::cardInset;
    const qreal content = Metrics::cardContentWidth(width);
    const qreal right = left + content;

    // Header: status, expand button and spinner from the left; the version badge and the
    // action buttons from the right.
    layout.statusBadge = inHeaderRow(left, metrics.metaBadgeSize(inputs.status));
    const QSizeF button(headerButtonSize, headerButtonSize);
    layout.expandButton = inHeaderRow(layout.statusBadge.right(), button);
    if (inputs.showsImportSpinner) {
        layout.spinner =
            inHeaderRow(layout.expandButton.right() + spinnerGap, QSizeF(spinnerSize, spinnerSize));
    }
    const qreal actionsWidth = headerActionCount * headerButtonSize;
    layout.headerActions =
        inHeaderRow(right - actionsWidth, QSizeF(actionsWidth, headerButtonSize));
    const QSizeF version = metrics.metaBadgeSize(inputs.versionLabel);
    layout.versionBadge =
        inHeaderRow(layout.headerActions.left() - versionBadgeGap - version.width(), version);

    // The text, the attachment section and the footer, one below the other.
    qreal y = Metrics::cardInset + Metrics::cardHeaderHeight + Metrics::cardTextGap;
    layout.text = QRectF(left, y, content, metrics.promptTextHeight(inputs.shownText, content));
    y = layout.text.bottom();
    layout.attachmentSection =
        QRectF(left, y, content,
               metrics.attachmentsSectionHeight(inputs.attachmentCount, inputs.attachmentsExpanded,
                                                content));
    y = layout.attachmentSection.bottom();

    // Footer: the badges wrap beside the copy button; both sit on the row's bottom.
    const qreal footerHeight = metrics.footerHeight(inputs.footer, content);
    const qreal footerBottom = y + footerHeight;
    const QSizeF copy = metrics.copyButtonSize();
    layout.copyButton = QRectF(QPointF(right - copy.width(), footerBottom - copy.height()), copy);
    const QList<QSizeF> badges = metrics.footerBadgeSizes(inputs.footer);
    const WrapPlacement placement = wrapPlacement(badges, metrics.footerBadgeWidth(content));
    const QPointF origin(left, footerBottom - placement.height);
    for (qsizetype i = 0; i < badges.size(); ++i)
        layout.footerBadges.append(QRectF(origin + placement.positions[i], badges[i]));

    layout.height = footerBottom + Metrics::cardFooterBottomGap + Metrics::cardInset;
    return layout;
}

} // namespace vellora
