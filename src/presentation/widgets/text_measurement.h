#pragma once

#include "presentation/widgets/text_match_highlight.h"

#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QTextLayout>

#include <limits>
#include <memory>
#include <optional>

class QPainter;
class QPointF;
class QTextDocument;

namespace vellora {

struct AppTextStyle;

// How much of a text a view shows: at most `maxLines` lines (none: all), a cut-off last line
// ended with "..." when `ellipsis` is set, lines broken at `maxWidth` (infinite: only at line
// breaks).
struct TextLayoutLimits
{
    std::optional<int> maxLines;
    bool ellipsis = false;
    qreal maxWidth = std::numeric_limits<qreal>::infinity();
};

// A text laid out in a style. Views paint exactly this and measurements read its numbers, so a
// measured height is the height painted: lines stand `lineHeight` apart with the glyphs centred
// in each line box.
class LaidOutText
{
public:
    static inline const QString ellipsis = QStringLiteral("...");

    LaidOutText(const QString& text, const QFont& font, qreal lineHeight,
                const TextLayoutLimits& limits,
                const QList<QTextLayout::FormatRange>& formats = {});
    LaidOutText(LaidOutText&&) noexcept;
    LaidOutText& operator=(LaidOutText&&) noexcept;
    ~LaidOutText();

    // The text shown: the whole text, or its visible part ended with the ellipsis.
    const QString& shownText() const { return m_shownText; }
    int lineCount() const { return m_lineCount; }
    qreal lineHeight() const { return m_lineHeight; }
    qreal height() const { return m_lineCount * m_lineHeight; }
    // The widest line's natural width.
    qreal width() const { return m_width; }
    // Whether more text followed the last line allowed.
    bool didExceedMaxLines() const { return m_exceeded; }

    // Offsets below are UTF-16 offsets into the text laid out, the layout's top left at (0, 0);
    // the ellipsis counts as the place where the text was cut.

    // The offset nearest to `point`: the caret position between two characters, or with
    // `QTextLine::CursorOnCharacter` the character the point lies on. None without a line.
    std::optional<qsizetype>
    offsetAt(const QPointF& point,
             QTextLine::CursorPosition position = QTextLine::CursorBetweenCharacters) const;
    // The union of the boxes (line-box tall) that the range covers on its lines; null when it
    // covers nothing shown.
    QRectF rectForRange(const TextRange& range) const;

    // `selections` are painted over the text's own formats, as a text field paints a selection.
    void draw(QPainter& painter, const QPointF& topLeft,
              const QList<QTextLayout::FormatRange>& selections = {}) const;

private:
    void layOut(const QString& text, const TextLayoutLimits& limits,
                const QList<QTextLayout::FormatRange>& formats);

    std::unique_ptr<QTextLayout> m_layout;
    QString m_shownText;
    qreal m_lineHeight = 0;
    qreal m_width = 0;
    int m_lineCount = 0;
    bool m_exceeded = false;
    // How much of the shown text is the text itself (the ellipsis follows it).
    qsizetype m_visibleLength = 0;
};

// The font and line height of a type-scale style on `base`, scaled by `textScale`.
QFont scaledTextFont(const QFont& base, const AppTextStyle& style, qreal textScale);
qreal scaledLineHeight(const AppTextStyle& style, const QFont& font, qreal textScale);

// What the timeline and the sidebar measure before they lay out; every call lays the text out
// afresh on the application font.
namespace text_measurement {

// `formats` are runs that change the font (a heavier link), laid out as a view paints them.
qreal height(const AppTextStyle& style, const QString& text, qreal textScale,
             const TextLayoutLimits& limits = {},
             const QList<QTextLayout::FormatRange>& formats = {});
// The natural width, without a width limit or ellipsis.
qreal width(const AppTextStyle& style, const QString& text, qreal textScale,
            std::optional<int> maxLines = std::nullopt);
// Whether the text on one line, ended with "..." at `maxWidth`, hides part of a highlight.
bool matchWouldOverflow(const QList<TextMatchHighlight>& highlights, const AppTextStyle& style,
                        const QString& text, qreal textScale, qreal maxWidth);

// The lines `document`'s plain text wraps into at `maxWidth`, as LaidOutText lays it out, but
// counted no further than `maxLines`. It lays out only as much of the text as those lines need,
// so the cost follows `maxLines`, not the length of the text.
int wrappedLineCount(const QTextDocument& document, const QFont& font, qreal lineHeight,
                     qreal maxWidth, int maxLines);

} // namespace text_measurement

} // namespace vellora
