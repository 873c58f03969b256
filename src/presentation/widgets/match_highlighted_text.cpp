/*
 * Paints search matches as backgrounds over a painted text: the widget keeps the highlight list
 * and, whenever the base class asks for decoration formats, hands it with its text to
 * matchHighlightFormats, which turns the spans of buildHighlightedTextSpan into layout format
 * ranges.
 */
#include "presentation/widgets/match_highlighted_text.h"

namespace vellora {

MatchHighlightedText::MatchHighlightedText(QWidget* parent)
    : PaintedText(parent)
{}

void MatchHighlightedText::setHighlights(const QList<TextMatchHighlight>& highlights)
{
    // An equal list returns early, so setting the same matches again does not invalidate the
    // layout.
    if (highlights == m_highlights)
        return;
    m_highlights = highlights;
    // Backgrounds only: the lines stay where they are.
    invalidateLayout();
}

QList<QTextLayout::FormatRange> matchHighlightFormats(const QList<TextMatchHighlight>& highlights,
                                                      const QString& text)
{
    QList<QTextLayout::FormatRange> formats;
    for (const HighlightedTextSpan& span : buildHighlightedTextSpan(highlights, text)) {
        // Spans without a background get no format, so the text between matches keeps its plain
        // look.
        if (!span.background)
            continue;
        formats.append(
            {int(span.start), int(span.length), textMatchHighlightFormat(*span.background)});
    }
    return formats;
}

QList<QTextLayout::FormatRange> MatchHighlightedText::decorationFormats() const
{
    return matchHighlightFormats(m_highlights, text());
}

} // namespace vellora
