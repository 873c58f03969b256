#pragma once

#include "presentation/widgets/painted_text.h"
#include "presentation/widgets/text_match_highlight.h"

namespace vellora {

// The backgrounds that paint `highlights` over `text` (buildHighlightedTextSpan in
// textMatchHighlightColor), as formats of a text layout.
QList<QTextLayout::FormatRange> matchHighlightFormats(const QList<TextMatchHighlight>& highlights,
                                                      const QString& text);

// A painted text whose search matches are painted as backgrounds (buildHighlightedTextSpan in
// textMatchHighlightColor). An empty text or a list without a non-empty highlight shows the
// plain text.
class MatchHighlightedText : public PaintedText
{
    Q_OBJECT

public:
    explicit MatchHighlightedText(QWidget* parent = nullptr);

    void setHighlights(const QList<TextMatchHighlight>& highlights);
    const QList<TextMatchHighlight>& highlights() const { return m_highlights; }

protected:
    QList<QTextLayout::FormatRange> decorationFormats() const override;

private:
    QList<TextMatchHighlight> m_highlights;
};

} // namespace vellora
