#pragma once

#include "core/utils/text_range.h"
#include "presentation/theme/app_typography.h"
#include "presentation/widgets/text_measurement.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QTextLayout>
#include <QUrl>
#include <QWidget>

#include <optional>

namespace vellora {

// A link inside a painted text: clicking it (press and release without a drag) emits
// linkActivated. Its look comes from the text's formats.
struct PaintedTextLink
{
    TextRange range;
    QUrl url;

    bool operator==(const PaintedTextLink&) const = default;
};

// A plain text laid out with LaidOutText and painted — never a QLabel — so that its height is
// exactly the measured height the views predict. The mouse selects (drag; a double click takes a
// word), Ctrl+C and a context menu offering Copy copy the selection, and screen readers see it
// as static text. Library text is never interpreted as rich text.
class PaintedText : public QWidget
{
    Q_OBJECT

public:
    explicit PaintedText(QWidget* parent = nullptr);
    ~PaintedText() override;

    void setText(const QString& text);
    const QString& text() const { return m_text; }
    // Font and line height come from the style on the application font (scaledTextFont,
    // scaledLineHeight), the colour from style.color.
    void setTextStyle(const AppTextStyle& style, qreal textScale = 1.0);
    // The family the style is applied to in place of the application font's (a monospaced one
    // for code); none: the application font's.
    void setFontFamilyFrom(std::optional<QFont> base);
    const AppTextStyle& textStyle() const { return m_style; }
    qreal textScale() const { return m_textScale; }
    QFont textFont() const;
    // Default: unlimited, no ellipsis.
    void setLimits(std::optional<int> maxLines, bool ellipsis);
    // Extra runs: backgrounds, the look of links. Offsets are UTF-16 offsets into text().
    void setFormats(const QList<QTextLayout::FormatRange>& formats);
    // The pointer shows a pointing hand over them.
    void setLinks(const QList<PaintedTextLink>& links);
    const QList<PaintedTextLink>& links() const { return m_links; }
    // Default true. A text that is neither selectable nor under a link leaves presses to its
    // parent.
    void setSelectable(bool selectable);
    bool isSelectable() const { return m_selectable; }
    // The tint behind selected characters; default: the palette's highlight at 22 %.
    void setSelectionColor(const QColor& color);

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Offsets are UTF-16 offsets into text(), positions in this widget's coordinates.
    // The caret position nearest to the point; none for a text without lines.
    std::optional<qsizetype> offsetAt(const QPointF& localPoint) const;
    // The union of the range's line boxes; null when it covers nothing shown.
    QRectF rectForRange(const TextRange& range) const;

    bool hasSelection() const;
    TextRange selection() const;
    QString selectedText() const;
    void clearSelection();
    // Copies the selection to the clipboard; nothing without a selection.
    void copySelection() const;
    // At the current width.
    bool didExceedMaxLines() const;

signals:
    void linkActivated(const QUrl& url);
    void selectionChanged();

protected:
    // Runs a subclass paints over the formats (search matches); call invalidateLayout() when
    // they change.
    virtual QList<QTextLayout::FormatRange> decorationFormats() const;
    void invalidateLayout();

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Press
    {
        QPointF point;
        std::optional<qsizetype> link;
        bool dragging = false;
    };

    LaidOutText layOutAt(qreal width) const;
    const LaidOutText& currentLayout() const;
    void relayout();
    void setSelection(qsizetype anchor, qsizetype position);
    void selectWordAt(const QPointF& point);
    std::optional<qsizetype> linkAt(const QPointF& point) const;
    void updateCursorShape(const QPointF& point);

    QString m_text;
    AppTextStyle m_style;
    qreal m_textScale = 1.0;
    std::optional<QFont> m_baseFont;
    std::optional<int> m_maxLines;
    bool m_ellipsis = false;
    QList<QTextLayout::FormatRange> m_formats;
    QList<PaintedTextLink> m_links;
    bool m_selectable = true;
    std::optional<QColor> m_selectionColor;
    qsizetype m_anchor = 0;
    qsizetype m_position = 0;
    std::optional<Press> m_press;
    mutable std::optional<LaidOutText> m_layout;
};

} // namespace vellora
