#include "presentation/widgets/text_measurement.h"

#include "presentation/theme/app_text_font.h"
#include "presentation/theme/app_typography.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace vellora {

namespace {

// QTextLayout breaks lines only at the line separator; a typed newline becomes one, keeping
// every offset.
// What QTextDocument::toPlainText() makes of the document's characters.
QString plainTextOf(QString text)
{
    for (QChar& character : text) {
        switch (character.unicode()) {
        case 0xfdd0: // the start and the end of a frame
        case 0xfdd1:
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
            character = u'\n';
            break;
        case QChar::Nbsp:
            character = u' ';
            break;
        default:
            break;
        }
    }
    return text;
}

QString withLineSeparators(QString text)
{
    text.replace(u'\n', QChar::LineSeparator);
    return text;
}

// The largest k in [0, length] for which `fits(k)` holds, given that a longer prefix never fits
// where a shorter one does not (0 when none does).
template<typename Fits>
qsizetype longestFittingPrefix(qsizetype length, const Fits& fits)
{
    qsizetype low = 0;
    qsizetype high = length;
    while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (fits(mid))
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

// The longest start of `line` that fits with the ellipsis behind it (none when nothing does).
QString elidedLine(QStringView line, const QFont& font, qreal maxWidth)
{
    const QFontMetricsF metrics(font);
    const qsizetype shown = longestFittingPrefix(line.size(), [&](qsizetype length) {
        return metrics.horizontalAdvance(line.first(length) + LaidOutText::ellipsis) <= maxWidth;
    });
    return line.first(shown) + LaidOutText::ellipsis;
}

} // namespace

LaidOutText::LaidOutText(const QString& text, const QFont& font, qreal lineHeight,
                         const TextLayoutLimits& limits,
                         const QList<QTextLayout::FormatRange>& formats)
    : m_layout(std::make_unique<QTextLayout>(QString(), font))
    , m_lineHeight(lineHeight)
{
    layOut(text, limits, formats);
    if (!m_exceeded || !limits.ellipsis || m_lineCount == 0)
        return;
    // Cut the last line and lay the shown part out again, so that the lines painted are the
    // lines counted.
    const QTextLine last = m_layout->lineAt(m_lineCount - 1);
    const qsizetype lastStart = last.textStart();
    QStringView rest = QStringView(text).sliced(lastStart);
    if (const qsizetype lineBreak = rest.indexOf(u'\n'); lineBreak >= 0)
        rest = rest.first(lineBreak);
    const QString shown = text.first(lastStart) + elidedLine(rest, font, limits.maxWidth);
    layOut(shown, TextLayoutLimits{limits.maxLines, false, limits.maxWidth}, formats);
    m_exceeded = true;
    m_visibleLength = shown.size() - ellipsis.size();
}

LaidOutText::LaidOutText(LaidOutText&&) noexcept = default;
LaidOutText& LaidOutText::operator=(LaidOutText&&) noexcept = default;
LaidOutText::~LaidOutText() = default;

void LaidOutText::layOut(const QString& text, const TextLayoutLimits& limits,
                         const QList<QTextLayout::FormatRange>& formats)
{
    m_shownText = text;
    m_visibleLength = text.size();
    m_layout->setText(withLineSeparators(text));
    m_layout->setFormats(formats);
    const bool bounded = std::isfinite(limits.maxWidth);
    QTextOption option;
    option.setWrapMode(bounded ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    m_layout->setTextOption(option);
    // Unbounded: wide enough for any text a view shows, within the layout's fixed-point range.
    const qreal lineWidth = bounded ? std::max<qreal>(limits.maxWidth, 0) : 1e6;

    m_lineCount = 0;
    m_width = 0;
    m_exceeded = false;
    m_layout->beginLayout();
    for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
        if (limits.maxLines && m_lineCount == *limits.maxLines) {
            m_exceeded = true;
            // Lines created but not kept are laid out empty, out of the way.
            line.setNumColumns(0);
            line.setPosition(QPointF(0, m_lineCount * m_lineHeight));
            break;
        }
        line.setLineWidth(lineWidth);
        const qreal glyphHeight = line.ascent() + line.descent();
        line.setPosition(QPointF(0, m_lineCount * m_lineHeight + (m_lineHeight - glyphHeight) / 2));
        m_width = std::max(m_width, line.naturalTextWidth());
        ++m_lineCount;
    }
    m_layout->endLayout();
}

std::optional<qsizetype> LaidOutText::offsetAt(const QPointF& point,
                                               QTextLine::CursorPosition position) const
{
    if (m_lineCount == 0)
        return std::nullopt;
    const int index = std::clamp(int(std::floor(point.y() / m_lineHeight)), 0, m_lineCount - 1);
    const qsizetype offset = m_layout->lineAt(index).xToCursor(point.x(), position);
    return std::min(offset, m_visibleLength);
}

QRectF LaidOutText::rectForRange(const TextRange& range) const
{
    const qsizetype start = std::max<qsizetype>(range.start, 0);
    const qsizetype end = std::min(range.end, m_visibleLength);
    QRectF united;
    for (int i = 0; i < m_lineCount && start < end; ++i) {
        const QTextLine line = m_layout->lineAt(i);
        const qsizetype from = std::max<qsizetype>(start, line.textStart());
        const qsizetype to = std::min<qsizetype>(end, line.textStart() + line.textLength());
        if (from >= to)
            continue;
        const qreal left = line.cursorToX(int(from));
        const qreal right = line.cursorToX(int(to));
        united |=
            QRectF(std::min(left, right), i * m_lineHeight, std::abs(right - left), m_lineHeight);
    }
    return united;
}

void LaidOutText::draw(QPainter& painter, const QPointF& topLeft,
                       const QList<QTextLayout::FormatRange>& selections) const
{
    if (!selections.isEmpty()) {
        // Lines beyond the last one kept hold no characters and paint nothing.
        m_layout->draw(&painter, topLeft, selections);
        return;
    }
    for (int i = 0; i < m_lineCount; ++i)
        m_layout->lineAt(i).draw(&painter, topLeft);
}

QFont scaledTextFont(const QFont& base, const AppTextStyle& style, qreal textScale)
{
    AppTextStyle scaled = style;
    scaled.size *= textScale;
    return appTextFont(base, scaled);
}

qreal scaledLineHeight(const AppTextStyle& style, const QFont& font, qreal textScale)
{
    return style.height ? style.size * textScale * *style.height
                        : QFontMetricsF(font).lineSpacing();
}

namespace text_measurement {

namespace {

LaidOutText layOut(const AppTextStyle& style, const QString& text, qreal textScale,
                   const TextLayoutLimits& limits,
                   const QList<QTextLayout::FormatRange>& formats = {})
{
    const QFont font = scaledTextFont(QGuiApplication::font(), style, textScale);
    return LaidOutText(text, font, scaledLineHeight(style, font, textScale), limits, formats);
}

} // namespace

qreal height(const AppTextStyle& style, const QString& text, qreal textScale,
             const TextLayoutLimits& limits, const QList<QTextLayout::FormatRange>& formats)
{
    return layOut(style, text, textScale, limits, formats).height();
}

qreal width(const AppTextStyle& style, const QString& text, qreal textScale,
            std::optional<int> maxLines)
{
    return layOut(style, text, textScale, TextLayoutLimits{maxLines, false}).width();
}

bool matchWouldOverflow(const QList<TextMatchHighlight>& highlights, const AppTextStyle& style,
                        const QString& text, qreal textScale, qreal maxWidth)
{
    if (text.isEmpty() || !std::isfinite(maxWidth))
        return false;
    if (!layOut(style, text, textScale, {1, true, maxWidth}).didExceedMaxLines())
        return false;
    // How many characters stay visible in front of the ellipsis.
    const qsizetype low = longestFittingPrefix(text.size(), [&](qsizetype k) {
        const QString candidate = k == text.size() ? text : text.first(k) + LaidOutText::ellipsis;
        return !layOut(style, candidate, textScale, {1, false, maxWidth}).didExceedMaxLines();
    });
    return std::any_of(highlights.begin(), highlights.end(),
                       [low](const TextMatchHighlight& h) { return h.range.end > low; });
}

// A prefix of the text lays out into lines of the whole text: every line but its last breaks
// where the whole text breaks, and the rest of the text needs one more line at least. So a
// prefix that fills `maxLines` answers for the whole text; a shorter answer from a cut prefix
// is asked again of a prefix twice as long.
int wrappedLineCount(const QTextDocument& document, const QFont& font, qreal lineHeight,
                     qreal maxWidth, int maxLines)
{
    // Room for the lines asked for at any width a composer has.
    constexpr qsizetype charactersPerLine = 256;
    const qsizetype length = std::max(document.characterCount() - 1, 0);
    qsizetype budget = std::max<qsizetype>(maxLines, 1) * charactersPerLine;
    for (;;) {
        const qsizetype taken = std::min(budget, length);
        QTextCursor cursor(const_cast<QTextDocument*>(&document));
        cursor.setPosition(int(taken), QTextCursor::KeepAnchor);
        const LaidOutText laidOut(plainTextOf(cursor.selectedText()), font, lineHeight,
                                  TextLayoutLimits{maxLines, false, maxWidth});
        if (taken == length || laidOut.lineCount() >= maxLines)
            return laidOut.lineCount();
        budget *= 2;
    }
}

} // namespace text_measurement

} // namespace vellora
