/*
 * Shows a title that stays on one line with an ellipsis unless a search match would fall behind
 * that ellipsis, in which case it wraps. The inner MatchHighlightedText paints the text and the
 * matches, and the hover hint wraps it and offers the full text in a bubble only while the title
 * is folded. Each setter and each resize calls reevaluate, which picks the line limit from
 * matchOverflowsAt, updates the hint's configuration and asks for a new layout only when the
 * folding flips.
 */
#include "presentation/widgets/overflow_aware_highlighted_text.h"

#include "presentation/widgets/match_highlighted_text.h"
#include "presentation/widgets/overflow_aware_text_hover_hint.h"
#include "presentation/widgets/text_measurement.h"

#include <cmath>

namespace vellora {

OverflowAwareHighlightedText::OverflowAwareHighlightedText(Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_text(new MatchHighlightedText)
    , m_hint(new OverflowAwareTextHoverHint(m_text, clock, this))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    reevaluate();
}

OverflowAwareHighlightedText::~OverflowAwareHighlightedText() = default;

void OverflowAwareHighlightedText::setText(const QString& text)
{
    m_text->setText(text);
    reevaluate();
}

const QString& OverflowAwareHighlightedText::text() const
{
    return m_text->text();
}

void OverflowAwareHighlightedText::setHighlights(const QList<TextMatchHighlight>& highlights)
{
    m_text->setHighlights(highlights);
    reevaluate();
}

void OverflowAwareHighlightedText::setTextStyle(const AppTextStyle& style, qreal textScale)
{
    m_text->setTextStyle(style, textScale);
    reevaluate();
}

bool OverflowAwareHighlightedText::matchOverflowsAt(qreal width) const
{
    const QList<TextMatchHighlight>& highlights = m_text->highlights();
    // Without matches there is nothing to hide behind the ellipsis, so the title stays folded.
    return !highlights.isEmpty() && std::isfinite(width) &&
           text_measurement::matchWouldOverflow(highlights, m_text->textStyle(), text(),
                                                m_text->textScale(), width);
}

void OverflowAwareHighlightedText::reevaluate()
{
    const bool unfolded = matchOverflowsAt(width());
    m_text->setLimits(unfolded ? std::nullopt : std::optional<int>(1), !unfolded);
    // The bubble is enabled only while folded, since the wrapped title already shows every word;
    // the reserved width is 0 because the hint holds nothing but the text.
    m_hint->setConfiguration(
        {text(), m_text->textFont(), !unfolded, 0, OverflowAwareTextHoverHintPlacement::above});
    // Only a flip changes the height for a given width, so only then is the layout asked again.
    if (unfolded != m_unfolded) {
        m_unfolded = unfolded;
        updateGeometry();
    }
}

bool OverflowAwareHighlightedText::hasHeightForWidth() const
{
    return true;
}

int OverflowAwareHighlightedText::heightForWidth(int width) const
{
    // The same measurement the lists make of a title row, for the line limit of that width.
    const bool unfolded = matchOverflowsAt(width);
    const TextLayoutLimits limits{unfolded ? std::nullopt : std::optional<int>(1), !unfolded,
                                  qreal(width)};
    return int(std::ceil(
        text_measurement::height(m_text->textStyle(), text(), m_text->textScale(), limits)));
}

QSize OverflowAwareHighlightedText::sizeHint() const
{
    // The preferred width is that of the whole text on one line, and the height follows from it as
    // at any other width.
    const int width = int(
        std::ceil(text_measurement::width(m_text->textStyle(), text(), m_text->textScale(), 1)));
    return {width, heightForWidth(width)};
}

QSize OverflowAwareHighlightedText::minimumSizeHint() const
{
    return m_text->minimumSizeHint();
}

void OverflowAwareHighlightedText::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    reevaluate();
    // The hint is placed by hand over the whole widget, so hovering anywhere on the title counts.
    m_hint->setGeometry(rect());
}

} // namespace vellora
