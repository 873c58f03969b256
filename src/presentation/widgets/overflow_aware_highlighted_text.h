#pragma once

#include "presentation/theme/app_typography.h"
#include "presentation/widgets/text_match_highlight.h"

#include <QList>
#include <QString>
#include <QWidget>

namespace vellora {

class Clock;
class MatchHighlightedText;
class OverflowAwareTextHoverHint;

// A one-line title with search matches. Normally cut off with "..." and showing its full text
// in a hover bubble; when a match would hide behind the ellipsis it gives up its one-line limit
// and wraps, so that every match can be seen, and then offers no bubble. Decided afresh at every
// width and every change of its text, style or matches.
class OverflowAwareHighlightedText final : public QWidget
{
    Q_OBJECT

public:
    explicit OverflowAwareHighlightedText(Clock& clock, QWidget* parent = nullptr);
    ~OverflowAwareHighlightedText() override;

    void setText(const QString& text);
    const QString& text() const;
    void setHighlights(const QList<TextMatchHighlight>& highlights);
    void setTextStyle(const AppTextStyle& style, qreal textScale = 1.0);

    // Whether the title wraps for a match at the current width.
    bool isUnfolded() const { return m_unfolded; }
    MatchHighlightedText* textView() const { return m_text; }
    OverflowAwareTextHoverHint* hoverHint() const { return m_hint; }

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool matchOverflowsAt(qreal width) const;
    void reevaluate();

    MatchHighlightedText* m_text;
    OverflowAwareTextHoverHint* m_hint;
    bool m_unfolded = false;
};

} // namespace vellora
