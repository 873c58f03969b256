#include "presentation/widgets/match_highlighted_text.h"

namespace vellora {

MatchHighlightedText::MatchHighlightedText(QWidget* parent)
    : PaintedText(parent)
{}

void MatchHighlightedText::setHighlights(const QList<TextMatchHighlight>& highlights)
{
    if (highlights == m_highlights)
        return;
    m_highlights = highlights;
    // Backgrounds only: the lines stay where they are.
    invalidateLayout();
}

QList<QTextLayout::FormatRange> MatchHighlightedText::decorationFormats() const
{
    QList<QTextLayout::FormatRange> formats;
    for (const HighlightedTextSpan& span : buildHighlightedTextSpan(m_highlights, text())) {
        if (!span.background)
            continue;
        QTextCharFormat format;
        format.setBackground(QColor::fromRgba(*span.background));
        formats.append({int(span.start), int(span.length), format});
    }
    return formats;
}

} // namespace vellora
