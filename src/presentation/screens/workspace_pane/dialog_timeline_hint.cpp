/*
 * Shows the hint line as centred text padded on the left, top and right, with a height that
 * follows its width. Its height is the top padding plus the text's line height at the width less
 * both side paddings. heightForWidth rounds that to whole pixels.
 */
#include "presentation/screens/workspace_pane/dialog_timeline_hint.h"

#include "presentation/screens/workspace_pane/dialog_timeline_layout_metrics.h"
#include "presentation/widgets/centred_text.h"

#include <QVBoxLayout>

#include <cmath>

namespace vellora {

namespace {

using Metrics = DialogTimelineLayoutMetrics;

qreal textWidth(qreal width)
{
    // The floor of 1 keeps widths under 16 px from being measured at zero or less.
    return std::max(width - 2 * Metrics::hintHPadding, 1.0);
}

} // namespace

DialogTimelineHint::DialogTimelineHint(QWidget* parent)
    : QWidget(parent)
    , m_text(new CentredText(this))
{
    setObjectName(QStringLiteral("dialogTimelineHint"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_text->setText(text);
    auto* layout = new QVBoxLayout(this);
    // The bottom margin is 0, matching extentFor, which adds only the top padding.
    layout->setContentsMargins(static_cast<int>(Metrics::hintHPadding),
                               static_cast<int>(Metrics::hintTopPadding),
                               static_cast<int>(Metrics::hintHPadding), 0);
    layout->addWidget(m_text);
}

void DialogTimelineHint::setMetrics(const DialogTimelineLayoutMetrics& metrics)
{
    m_text->setTextStyle(metrics.hintTextStyle, metrics.textScale);
    // The style changes the line height, so the layout must ask heightForWidth again.
    updateGeometry();
}

qreal DialogTimelineHint::extentFor(qreal width) const
{
    return Metrics::hintTopPadding + m_text->linesHeight(textWidth(width));
}

int DialogTimelineHint::heightForWidth(int width) const
{
    return static_cast<int>(std::round(extentFor(width)));
}

QSize DialogTimelineHint::sizeHint() const
{
    const int width = m_text->sizeHint().width() + 2 * static_cast<int>(Metrics::hintHPadding);
    return {width, heightForWidth(width)};
}

} // namespace vellora
