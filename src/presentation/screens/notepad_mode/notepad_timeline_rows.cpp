/*
 * Builds the notepad timeline's rows: the active prompt's entry and the collapsed row for every
 * other prompt, plus the status dot both paint. The entry owns a private Header child that paints
 * the prompt label and turns clicks into the entry's signals. setComposer rebuilds the text
 * editor, line-number gutter and minimap around the editor's scroll bar. applyTheme and layOut
 * skip the body until that editor exists, so they are run again inside setComposer. The collapsed
 * row keeps the preview projection from show so later setHighlights calls can map matches in the
 * full text onto the shown preview.
 */
#include "presentation/screens/notepad_mode/notepad_timeline_rows.h"

#include "application/services/composer_text_controller.h"
#include "presentation/notepad/notepad_chrome_geometry.h"
#include "presentation/notepad/notepad_quick_search.h"
#include "presentation/notepad/notepad_timeline.h"
#include "presentation/screens/notepad_mode/notepad_line_number_gutter.h"
#include "presentation/screens/notepad_mode/notepad_text_minimap.h"
#include "presentation/theme/app_chrome_colors.h"
#include "presentation/theme/app_theme_token_access.h"
#include "presentation/widgets/circular_progress_indicator.h"
#include "presentation/widgets/composer_text_editor.h"
#include "presentation/widgets/match_highlighted_text.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextLayout>

namespace vellora {

namespace {

// Dot diameter; the glow reaches glowRadius beyond its edge, 4 + 5 = 9 px from the centre.
constexpr double dotSize = 8;
constexpr double glowRadius = 5;
// The collapsed row's left margin and, doubled as reserve, its right margin; dotGap separates the
// dot from the text.
constexpr int rowInset = 10;
constexpr int dotGap = 6;

// The base font with a monospace family list tried in order, the monospace hint as fallback, at 11
// px.
QFont labelFont(const QFont& base)
{
    QFont font = base;
    font.setFamilies({QStringLiteral("Consolas"), QStringLiteral("Menlo"),
                      QStringLiteral("Liberation Mono"), QStringLiteral("monospace")});
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(11);
    return font;
}

QColor mutedText(const AppThemeData& theme)
{
    return QColor::fromRgba(appOnSurfaceVariantColor(theme));
}

QColor separatorColor(const AppThemeData& theme)
{
    return QColor::fromRgba(theme.dividerColor);
}

// The label of a row: dot, then text with its find matches, vertically centred in the row.
void paintDotAndLabel(QPainter& painter, const QRect& row, int left, const QColor& accent,
                      const QString& text, const QColor& color, int rightReserve = 0,
                      const QList<TextMatchHighlight>& highlights = {})
{
    // QRect::center rounds down: a 17 px row at top 0 gives 8, so +0.5 puts the dot on the true
    // middle, 8.5.
    const double centreY = row.center().y() + 0.5;
    paintNotepadStatusDot(painter, QPointF(left + dotSize / 2, centreY), accent);
    // With left 10: dot from 10 to 18, text from 24.
    const int textLeft = left + int(dotSize) + dotGap;
    // row.right() is the last pixel column; a row too narrow for the text gets width 0 and elides
    // to nothing.
    const int width = std::max(row.right() - textLeft - rightReserve, 0);
    const QString shown =
        painter.fontMetrics().elidedText(text, Qt::ElideRight, width, Qt::TextSingleLine);
    // An elided text ends in one ellipsis unit: no match reaches into it.
    const qsizetype kept = shown == text ? shown.size() : std::max<qsizetype>(shown.size() - 1, 0);
    QList<TextMatchHighlight> visible;
    // The loop copies each highlight, so clamping leaves the caller's list unchanged.
    for (TextMatchHighlight highlight : highlights) {
        highlight.range.end = std::min(highlight.range.end, kept);
        if (highlight.range.start < highlight.range.end)
            visible.append(highlight);
    }
    // A single unwrapped QTextLayout line carries the per-range highlight formats that a plain
    // drawText could not.
    QTextLayout layout(shown, painter.font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setFormats(matchHighlightFormats(visible, shown));
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    // Without a line there is nothing to draw.
    if (!line.isValid())
        return;
    painter.setPen(color);
    const double top = row.top() + (row.height() - line.height()) / 2;
    // Save and restore keep the clip from reaching the caller's later separator fill; the clip
    // stops the text at `width`, before the right reserve.
    painter.save();
    painter.setClipRect(QRect(textLeft, row.top(), width, row.height()));
    layout.draw(&painter, QPointF(textLeft, top));
    painter.restore();
}

} // namespace

void paintNotepadStatusDot(QPainter& painter, const QPointF& center, const QColor& accent)
{
    // Save and restore leave the caller's antialiasing, pen and brush as they were.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor glow = accent;
    glow.setAlphaF(0.18f);
    // The halo is 9 px in radius; it holds 18% alpha out to 0.4 of it (3.6 px, inside the dot) and
    // fades to transparent at 9 px, then the solid dot covers the middle.
    QRadialGradient halo(center, dotSize / 2 + glowRadius);
    halo.setColorAt(0.4, glow);
    glow.setAlphaF(0);
    halo.setColorAt(1, glow);
    painter.setPen(Qt::NoPen);
    painter.setBrush(halo);
    painter.drawEllipse(center, dotSize / 2 + glowRadius, dotSize / 2 + glowRadius);
    painter.setBrush(accent);
    painter.drawEllipse(center, dotSize / 2, dotSize / 2);
    painter.restore();
}

// --- the active prompt ------------------------------------------------------------------------

class NotepadActiveDialogEntry::Header final : public QWidget
{
public:
    explicit Header(NotepadActiveDialogEntry& entry)
        : QWidget(&entry)
        , m_entry(entry)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

    QString label;
    QColor accent;
    QColor color;
    int indent = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(labelFont(font()));
        paintDotAndLabel(painter, rect(), indent, accent, label, color);
    }

    // Left button taps the header; right button asks for the status menu only when the prompt is
    // editable. Every press is accepted so none reaches the entry.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            emit m_entry.headerTapped();
        else if (event->button() == Qt::RightButton && !m_entry.m_readOnly)
            emit m_entry.statusMenuRequested(event->globalPosition().toPoint());
        event->accept();
    }

private:
    NotepadActiveDialogEntry& m_entry;
};

NotepadActiveDialogEntry::NotepadActiveDialogEntry(ComposerTextEditorViewController& viewController,
                                                   NotepadDocumentTracker& document,
                                                   QWidget* parent)
    : QWidget(parent)
    , m_viewController(viewController)
    , m_document(document)
    , m_header(new Header(*this))
{
    setObjectName(QStringLiteral("notepadActiveDialog"));
}

NotepadActiveDialogEntry::~NotepadActiveDialogEntry() = default;

QWidget* NotepadActiveDialogEntry::header() const
{
    return m_header;
}

void NotepadActiveDialogEntry::setComposer(ComposerTextController& composer)
{
    // Only the same composer with a field already built is a no-op, so the first call always
    // builds.
    if (m_textField && m_composer == &composer)
        return;
    m_composer = &composer;
    // Focus is read before the old field is deleted so the new one can take it back.
    const bool hadFocus = m_textField && m_textField->hasFocus();
    // The gutter and minimap were built on the old field's scroll bar and are rebuilt on the new
    // one; deleting null on the first call does nothing.
    delete m_gutter;
    delete m_minimap;
    delete m_textField;
    m_textField = new ComposerTextEditor(composer, this);
    m_textField->setObjectName(QStringLiteral("notepadTextField"));
    m_textField->setFrameShape(QFrame::NoFrame);
    m_textField->setHintText(QStringLiteral("Write a prompt"));
    m_textField->setViewController(&m_viewController);
    connect(m_textField, &ComposerTextEditor::undoRequested, this,
            &NotepadActiveDialogEntry::undoRequested);
    connect(m_textField, &ComposerTextEditor::redoRequested, this,
            &NotepadActiveDialogEntry::redoRequested);
    QScrollBar& scroll = *m_textField->verticalScrollBar();
    m_gutter = new NotepadLineNumberGutter(m_viewController, scroll, m_document, this);
    m_minimap = new NotepadTextMinimap(scroll, m_document, this);
    // Colours, the last read-only flag from show and geometry are applied to the new children; the
    // minimap's visibility is left to layOut, which sets it by width.
    applyTheme();
    m_textField->setReadOnly(m_readOnly);
    layOut();
    m_textField->show();
    m_gutter->show();
    if (hadFocus)
        m_textField->setFocus(Qt::OtherFocusReason);
}

void NotepadActiveDialogEntry::show(const QString& dialogId, const QString& status,
                                    int promptNumber, bool readOnly, const QColor& statusAccent)
{
    m_dialogId = dialogId;
    m_readOnly = readOnly;
    m_header->setObjectName(QStringLiteral("notepadActiveDialogHeader-") + dialogId);
    m_header->setAccessibleName(notepadPromptLabel(promptNumber));
    m_header->label = notepadPromptLabel(promptNumber);
    m_header->accent = statusAccent;
    m_header->setProperty("status", status);
    // Before setComposer there is no field; m_readOnly is kept for it.
    if (m_textField)
        m_textField->setReadOnly(readOnly);
    m_header->update();
}

void NotepadActiveDialogEntry::setTheme(const AppThemeData& theme)
{
    // The theme is kept so applyTheme can run again when setComposer builds a new field.
    m_theme = theme;
    applyTheme();
}

void NotepadActiveDialogEntry::applyTheme()
{
    m_header->color = mutedText(m_theme);
    m_header->update();
    // Without a field only the header's colour applies.
    if (!m_textField)
        return;
    m_textField->setTextStyle(m_theme);
    // The input fill without the field's frame: the gutter and minimap border the text.
    const QColor fill = QColor::fromRgba(AppChromeColors::fromTheme(m_theme).textField.background);
    m_textField->setStyleSheet(
        QStringLiteral("QPlainTextEdit { border: none; border-radius: 0; padding: 0; "
                       "background: %1; }")
            .arg(fill.name(QColor::HexArgb)));
    // An opaque field paints its own background: what lies under it is not painted first, and a
    // scroll step moves the shown pixels and paints only the uncovered strip.
    // (After the style sheet is applied: applying it lets the viewport show through.)
    m_textField->ensurePolished();
    // Only a fully opaque fill can stand in for what lies beneath.
    m_textField->viewport()->setAutoFillBackground(fill.alpha() == 255);
    const QColor primary = QColor::fromRgba(m_theme.colorScheme.primary);
    QColor band = primary;
    band.setAlphaF(0.08f);
    m_gutter->setTextStyle(m_textField->font(), mutedText(m_theme), band);
    QColor stroke = mutedText(m_theme);
    stroke.setAlphaF(0.55f);
    // The minimap paints as opaque, so a fully transparent fill falls back to the surface colour.
    m_minimap->setColors(fill.alpha() > 0 ? fill : QColor::fromRgba(m_theme.colorScheme.surface),
                         stroke, primary);
    update();
}

void NotepadActiveDialogEntry::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void NotepadActiveDialogEntry::layOut()
{
    const double w = width();
    const int gutterWidth = int(NotepadChromeGeometry::gutterWidth(w));
    const std::optional<double> minimapWidth = NotepadChromeGeometry::minimapWidth(w);
    // The header's dot starts where the text does.
    m_header->indent = gutterWidth + textInset;
    m_header->setGeometry(0, 0, width(), headerHeight);
    if (!m_textField)
        return;
    const int bodyTop = headerHeight;
    // The bottom pixel is left for the separator paintEvent draws.
    const int bodyHeight = std::max(height() - headerHeight - 1, 0);
    // Without a minimap the width is 0 and the field reaches the right edge.
    const int mapWidth = minimapWidth ? int(std::lround(*minimapWidth)) : 0;
    m_gutter->setGeometry(0, bodyTop, gutterWidth, bodyHeight);
    // The text starts `textInset` right of the gutter, where the header's label starts.
    const int fieldLeft = gutterWidth + textInset - int(m_textField->document()->documentMargin());
    m_textField->setGeometry(fieldLeft, bodyTop, std::max(width() - fieldLeft - mapWidth, 0),
                             bodyHeight);
    m_minimap->setVisible(minimapWidth.has_value());
    if (minimapWidth)
        m_minimap->setGeometry(width() - mapWidth, bodyTop, mapWidth, bodyHeight);
}

void NotepadActiveDialogEntry::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor tint = QColor::fromRgba(m_theme.colorScheme.primary);
    tint.setAlphaF(0.03f);
    // A 3% primary tint over the whole entry, then the 1 px separator on the bottom row layOut
    // leaves free.
    painter.fillRect(rect(), tint);
    painter.fillRect(QRect(0, height() - 1, width(), 1), separatorColor(m_theme));
}

// --- a collapsed prompt -----------------------------------------------------------------------

NotepadCollapsedDialogRow::NotepadCollapsedDialogRow(Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_spinner(new CircularProgressIndicator(clock, 10, 1, this))
{
    setCursor(Qt::PointingHandCursor);
    // Hidden until show marks the prompt as opening.
    m_spinner->hide();
}

void NotepadCollapsedDialogRow::show(const DialogListItem& item, bool isOpening,
                                     bool offersStatusMenu, const QColor& statusAccent,
                                     const AppThemeData& theme)
{
    m_dialogId = item.dialog.id;
    m_status = item.dialog.status;
    m_preview = notepadPromptPreview(item);
    m_previewText = notepadPromptPreviewText(m_preview);
    // Highlights belong to the previous preview; setHighlights must follow show to paint new ones.
    m_highlights.clear();
    m_isOpening = isOpening;
    m_offersStatusMenu = offersStatusMenu;
    m_accent = statusAccent;
    m_textColor = mutedText(theme);
    m_separator = separatorColor(theme);
    setObjectName(QStringLiteral("notepadCollapsedDialog-") + m_dialogId);
    setAccessibleName(m_previewText);
    m_spinner->setColor(QColor::fromRgba(theme.colorScheme.primary));
    m_spinner->setVisible(isOpening);
    update();
}

void NotepadCollapsedDialogRow::setHighlights(const QList<TextMatchHighlight>& sourceMatches)
{
    QList<TextMatchHighlight> shown = notepadPreviewHighlights(m_preview, sourceMatches);
    // Equal highlights skip the repaint.
    if (shown == m_highlights)
        return;
    m_highlights = std::move(shown);
    update();
}

void NotepadCollapsedDialogRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A 10 px spinner ending rowInset from the right, centred: in a 24 px row its top is 7.
    m_spinner->setGeometry(width() - rowInset - 10, (height() - 10) / 2, 10, 10);
}

void NotepadCollapsedDialogRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(labelFont(font()));
    // The bottom pixel is left for the separator; while opening, the right reserve grows from 10
    // to 24 px, making room for the 10 px spinner and a 4 px gap.
    paintDotAndLabel(painter, rect().adjusted(0, 0, 0, -1), rowInset, m_accent, m_previewText,
                     m_textColor, m_isOpening ? rowInset + 14 : rowInset, m_highlights);
    painter.fillRect(QRect(0, height() - 1, width(), 1), m_separator);
}

void NotepadCollapsedDialogRow::mousePressEvent(QMouseEvent* event)
{
    // Every press is accepted so none reaches the parent; while opening, none emits a signal.
    event->accept();
    if (m_isOpening)
        return;
    if (event->button() == Qt::LeftButton)
        emit openRequested(m_dialogId);
    else if (event->button() == Qt::RightButton && m_offersStatusMenu)
        emit statusMenuRequested(m_dialogId, m_status, event->globalPosition().toPoint());
}

} // namespace vellora
