#pragma once

#include "core/utils/dialog_prompt_text_projection.h"
#include "presentation/widgets/match_highlighted_text.h"

#include <QRectF>

#include <optional>

namespace vellora {

// The text of a prompt as a card shows it: the whole text or its collapsed preview, with the
// search matches of the full (source) text painted where the shown (display) text has them.
// It translates between the two: a source range to the box it is painted in, a point on the
// text to the source offset under it.
class DialogPromptPreview final : public MatchHighlightedText
{
    Q_OBJECT

public:
    explicit DialogPromptPreview(QWidget* parent = nullptr);
    ~DialogPromptPreview() override;

    // Shows the projection's display text; `highlights` are ranges of its source text.
    void setContent(const DialogPromptTextProjection& projection, const AppTextStyle& style,
                    qreal textScale, const QList<TextMatchHighlight>& highlights);
    const DialogPromptTextProjection& projection() const { return m_projection; }

    // The highlights as painted: each source range cut into the display ranges that show it.
    static QList<TextMatchHighlight> displayHighlights(const DialogPromptTextProjection& projection,
                                                       const QList<TextMatchHighlight>& highlights);

    // The smallest box around every display range of `sourceRange`, in local coordinates;
    // null when the shown text cannot show any of it.
    QRectF localRectForSourceRange(const TextRange& sourceRange) const;
    // The source offset of the text position under a point on the screen; none where the text
    // has no position.
    std::optional<qsizetype> sourceTextOffsetForGlobalOffset(const QPoint& globalPoint) const;

private:
    // An empty text until the first content arrives.
    DialogPromptTextProjection m_projection{QString(), {0}};
    QList<TextMatchHighlight> m_highlights;
};

} // namespace vellora
