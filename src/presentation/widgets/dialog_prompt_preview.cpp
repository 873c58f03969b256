/*
 * Shows a projection's display text with highlights given as source ranges, and maps them to
 * display ranges when content is set. The projection is kept so that later geometry and hit-test
 * queries can translate between source and display offsets. The source highlights are stored only
 * so that setContent can skip content that has not changed.
 */
#include "presentation/widgets/dialog_prompt_preview.h"

namespace vellora {

DialogPromptPreview::DialogPromptPreview(QWidget* parent)
    : MatchHighlightedText(parent)
{}

DialogPromptPreview::~DialogPromptPreview() = default;

void DialogPromptPreview::setContent(const DialogPromptTextProjection& projection,
                                     const AppTextStyle& style, qreal textScale,
                                     const QList<TextMatchHighlight>& highlights)
{
    // Unchanged content skips restyling and relaying out; highlights are compared in their source
    // form, as given.
    if (projection == m_projection && style == textStyle() && textScale == this->textScale() &&
        highlights == m_highlights) {
        return;
    }
    m_projection = projection;
    m_highlights = highlights;
    setTextStyle(style, textScale);
    setText(m_projection.text);
    setHighlights(displayHighlights(m_projection, highlights));
}

QList<TextMatchHighlight>
DialogPromptPreview::displayHighlights(const DialogPromptTextProjection& projection,
                                       const QList<TextMatchHighlight>& highlights)
{
    QList<TextMatchHighlight> pieces;
    for (const TextMatchHighlight& highlight : highlights) {
        // A source range that crosses collapsed text may map to several display ranges, or to
        // none. Each piece keeps the active flag, and its third field (isModified, as entry
        // highlights fill it) is false.
        for (const TextRange& range : projection.displayRangesForSourceRange(highlight.range))
            pieces.append(TextMatchHighlight{range, highlight.isActive, false});
    }
    return pieces;
}

QRectF DialogPromptPreview::localRectForSourceRange(const TextRange& sourceRange) const
{
    // Starts null; with no display range for the source range, the null box is what is returned.
    QRectF united;
    for (const TextRange& range : m_projection.displayRangesForSourceRange(sourceRange))
        united = united.united(rectForRange(range));
    return united;
}

std::optional<qsizetype>
DialogPromptPreview::sourceTextOffsetForGlobalOffset(const QPoint& globalPoint) const
{
    // The screen point becomes a local point, then a display offset; mapping that back to the
    // source may still yield none.
    const std::optional<qsizetype> display = offsetAt(QPointF(mapFromGlobal(globalPoint)));
    if (!display)
        return std::nullopt;
    return m_projection.sourceTextOffsetForDisplayOffset(*display);
}

} // namespace vellora

#include "moc_dialog_prompt_preview.cpp"
