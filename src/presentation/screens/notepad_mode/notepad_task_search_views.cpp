/*
 * Builds notepad mode's search widgets: a field box that wraps the full-text search field with an
 * error line and a thin progress bar laid over it, and the painted rows of the results list, which
 * are a header with the hit count, a row for loading, empty or error text, and snippet cards that
 * insert their snippet when clicked or pressed through accessibility. The extents in
 * notepad_search_rows add up the same fonts, paddings and excerpt line counts that the paint code
 * uses. A list that sizes rows with them gets rows whose drawing fits. The field box rereads the
 * search service's progress and error on each refresh and each resize.
 */
#include "presentation/screens/notepad_mode/notepad_task_search_views.h"

#include "application/services/workspace_search_service.h"
#include "presentation/screens/workspace_search/search_results_content.h"
#include "presentation/theme/app_text_font.h"
#include "presentation/widgets/accessible_factory.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/plain_text_tool_tip.h"

#include <QAccessibleWidget>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

// Space left under each card; the row's height includes it, but the painted card and the clickable
// area stop above it.
constexpr qreal snippetGap = 5;
constexpr qreal searchIconSize = 16;
// Card paddings: text starts cardLeft in, the icon sits cardRight from the right edge, and the
// title starts cardVertical below the top.
constexpr qreal cardLeft = 9;
constexpr qreal cardRight = 7;
constexpr qreal cardVertical = 7;

// A weight of 0 keeps the style's own weight, and any positive value replaces it, as titleFont
// does with 700.
QFont fontOf(AppTextStyle style, int weight = 0)
{
    if (weight > 0)
        style.weight = weight;
    return appTextFont(QApplication::font(), style);
}

// Rounded up so that extents and paint positions built from it land on whole pixels and agree.
qreal lineHeight(const QFont& font)
{
    return std::ceil(QFontMetricsF(font).height());
}

QFont titleFont(const NotepadTaskBarLook& look)
{
    return fontOf(look.theme.textTheme.labelMedium, 700);
}

QFont excerptFont(const NotepadTaskBarLook& look)
{
    return fontOf(look.theme.textTheme.bodySmall);
}

// The width the title and excerpt take inside a card `width` wide, beside the icon.
qreal textWidth(qreal width)
{
    // Subtracts both paddings, the icon and a 6-pixel gap before the icon; a card 200 wide leaves
    // 200-9-7-16-6 = 162. It is clamped at 0 for very narrow cards.
    return std::max<qreal>(0, width - cardLeft - cardRight - searchIconSize - 6);
}

// Wraps the excerpt into a very tall box at the text width, then divides the height by the line
// spacing and rounds. The result is clamped to 1..2, so a three-line wrap still counts 2. An empty
// excerpt gives 0, so no excerpt space is reserved.
int excerptLines(const NotepadTaskBarLook& look, const QString& excerpt, qreal width)
{
    if (excerpt.isEmpty())
        return 0;
    const QFont font = excerptFont(look);
    const QRectF bounds = QFontMetricsF(font).boundingRect(
        QRectF(0, 0, std::max<qreal>(1, textWidth(width)), 1e6), Qt::TextWordWrap, excerpt);
    return std::clamp(int(std::lround(bounds.height() / QFontMetricsF(font).lineSpacing())), 1, 2);
}

} // namespace

// --- the field -------------------------------------------------------------------------------

NotepadSearchFieldBox::NotepadSearchFieldBox(WorkspaceSearchService& search, Clock& clock,
                                             const QString& hint,
                                             WorkspaceFullTextSearchFieldLayout layout,
                                             bool showProgress, QWidget* parent)
    : QWidget(parent)
    , m_search(search)
    , m_showProgress(showProgress)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    WorkspaceFullTextSearchFieldOptions options;
    options.fieldKey = u"notepadSearchField"_s;
    options.attentionGlowKey = u"notepadSearchAttentionGlow"_s;
    options.outlineShellKey = u"notepadSearchOutlineShell"_s;
    options.hintText = hint;
    options.layout = layout;
    // The field gets notepad-specific object names for itself, its glow and its outline.
    m_field = new WorkspaceFullTextSearchField(search, clock, options, this);
    column->addWidget(m_field);
    m_error = new QLabel(this);
    m_error->setObjectName(u"notepadSearchError"_s);
    m_error->hide();
    column->addWidget(m_error);
    // Overlaid along the field's bottom edge, taking no space.
    m_progress = new QWidget(this);
    m_progress->setObjectName(u"notepadSearchProgress"_s);
    // Needed so the palette's Window colour, set in setTheme, fills the bar.
    m_progress->setAutoFillBackground(true);
    m_progress->hide();
    // Brings the widgets into line with the service's current state before the first show.
    refresh();
}

void NotepadSearchFieldBox::setTheme(const AppThemeData& theme)
{
    m_field->setTheme(theme);
    QPalette errorPalette = m_error->palette();
    errorPalette.setColor(QPalette::WindowText, notepadArgb(theme.colorScheme.error));
    m_error->setPalette(errorPalette);
    m_error->setFont(fontOf(theme.textTheme.labelSmall));
    QPalette progressPalette = m_progress->palette();
    progressPalette.setColor(QPalette::Window, notepadArgb(theme.colorScheme.primary));
    m_progress->setPalette(progressPalette);
}

// The progress bar shows only when the box was built with showProgress and a search is running.
// The error shows only when no search runs and the service holds a message. When there is no
// error, the label keeps its old text but is hidden.
void NotepadSearchFieldBox::refresh()
{
    const bool running = m_search.isSearchInProgress();
    m_progress->setVisible(m_showProgress && running);
    const std::optional<QString>& error = m_search.errorMessage();
    const bool showsError = !running && error.has_value();
    if (showsError) {
        const QFontMetrics metrics(m_error->font());
        // Elided to the box's current width, which is why resizeEvent calls refresh again. The
        // full message stays in the tooltip and the accessible name.
        m_error->setText(metrics.elidedText(*error, Qt::ElideRight, std::max(0, width())));
        m_error->setToolTip(plainTextToolTip(*error));
        m_error->setAccessibleName(*error);
    }
    m_error->setVisible(showsError);
    placeProgress();
}

void NotepadSearchFieldBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refresh();
}

void NotepadSearchFieldBox::placeProgress()
{
    const QRect field = m_field->geometry();
    // The bar is not in the layout, so it is placed by hand, 2 pixels tall. It starts 2 pixels
    // below the field's last row, because bottom() is that row and +1 is the first row under it.
    // Raising it keeps it above its siblings.
    m_progress->setGeometry(field.left(), field.bottom() + 1 + 2, field.width(), 2);
    m_progress->raise();
}

// --- the rows --------------------------------------------------------------------------------

namespace notepad_search_rows {

// Its 5-pixel margins match the header's paint insets.
qreal headerExtent(const NotepadTaskBarLook& look)
{
    return 5 + lineHeight(fontOf(look.theme.textTheme.labelSmall)) + 5;
}

qreal stateExtent(const NotepadTaskBarLook& look)
{
    // Its 14-pixel margins match the insets of NotepadSearchStateRow::paintEvent.
    return 14 + lineHeight(fontOf(look.theme.textTheme.bodySmall)) + 14;
}

QString snippetExcerpt(const SnippetSearchResult& hit)
{
    // Search marks are removed. A preview that is only whitespace becomes empty, so the card
    // reserves no excerpt lines.
    const QString plain = stripSearchMarks(hit.preview);
    return plain.trimmed().isEmpty() ? QString() : plain;
}

// Example: a 16-pixel title and a two-line excerpt with 14.2 spacing give 7+16+7 = 30, then 30 + 2
// + 2×15 = 62, then 62 + 5 = 67.
qreal snippetExtent(const NotepadTaskBarLook& look, const SnippetSearchResult& hit, qreal width)
{
    const int lines = excerptLines(look, snippetExcerpt(hit), width);
    qreal extent = cardVertical + lineHeight(titleFont(look)) + cardVertical;
    if (lines > 0)
        extent += 2 + lines * std::ceil(QFontMetricsF(excerptFont(look)).lineSpacing());
    return extent + snippetGap;
}

} // namespace notepad_search_rows

NotepadSearchResultsHeader::NotepadSearchResultsHeader(const NotepadTaskBarLook& look,
                                                       QWidget* parent)
    : QWidget(parent)
    , m_look(look)
{
    setObjectName(u"notepadSnippetSearchResultsHeader"_s);
}

void NotepadSearchResultsHeader::setCount(int count)
{
    m_count = count;
    // For a count of 3, the name reads "Snippets, 3 found".
    setAccessibleName(u"Snippets, "_s + QString::number(count) + u" found"_s);
    update();
}

void NotepadSearchResultsHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(fontOf(m_look.theme.textTheme.labelSmall));
    painter.setPen(notepadArgb(m_look.theme.hintColor));
    // The label and the count share one box and are aligned to its opposite ends.
    const QRectF box = QRectF(rect()).adjusted(8, 5, -5, -5);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, u"Snippets"_s);
    painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter,
                     QString::number(m_count) + u" found"_s);
}

NotepadSearchStateRow::NotepadSearchStateRow(const NotepadTaskBarLook& look, QWidget* parent)
    : QWidget(parent)
    , m_look(look)
{}

void NotepadSearchStateRow::setState(const QString& text, bool isError)
{
    m_text = text;
    m_isError = isError;
    // The object name separates the error, loading and empty states. Loading is recognised only
    // when the text equals searchingText.
    setObjectName(isError                 ? u"notepadSearchResultsError"_s
                  : text == searchingText ? u"notepadSearchResultsLoading"_s
                                          : u"notepadSearchResultsEmpty"_s);
    setAccessibleName(text);
    update();
}

void NotepadSearchStateRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFont font = fontOf(m_look.theme.textTheme.bodySmall);
    painter.setFont(font);
    painter.setPen(
        notepadArgb(m_isError ? m_look.theme.colorScheme.error : m_look.theme.hintColor));
    const QRectF box = QRectF(rect()).adjusted(8, 14, -8, -14);
    // A single elided line, centred, keeps the row at the height stateExtent gives.
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine,
                     QFontMetricsF(font).elidedText(m_text, Qt::ElideRight, box.width()));
}

// A snippet row reads out as a button named by the snippet's title that inserts it when pressed.
class NotepadSnippetSearchResultRowAccessible final : public QAccessibleWidget
{
public:
    explicit NotepadSnippetSearchResultRowAccessible(NotepadSnippetSearchResultRow* row)
        : QAccessibleWidget(row, QAccessible::Button)
    {}

    QStringList actionNames() const override { return {QAccessibleActionInterface::pressAction()}; }
    // Only the press action does anything, and it goes through insert, so a disabled row ignores
    // it too.
    void doAction(const QString& name) override
    {
        if (name == QAccessibleActionInterface::pressAction())
            static_cast<NotepadSnippetSearchResultRow*>(widget())->insert();
    }
};

NotepadSnippetSearchResultRow::NotepadSnippetSearchResultRow(const NotepadTaskBarLook& look,
                                                             QWidget* parent)
    : QWidget(parent)
    , m_look(look)
{
    // Makes accessibility queries for this row class get the button interface above.
    installAccessibleFactory<NotepadSnippetSearchResultRow,
                             NotepadSnippetSearchResultRowAccessible>();
    setCursor(Qt::PointingHandCursor);
    setToolTip(u"Insert snippet"_s);
}

void NotepadSnippetSearchResultRow::setHit(const SnippetSearchResult& hit,
                                           std::function<void()> onInsert)
{
    m_hit = hit;
    m_onInsert = std::move(onInsert);
    setObjectName(u"notepadSnippetSearchResult-"_s + hit.snippetId);
    setAccessibleName(hit.title);
    setAccessibleDescription(notepad_search_rows::snippetExcerpt(hit));
    // A row given no callback is disabled. It dims its icon and ignores clicks and presses.
    setEnabled(m_onInsert != nullptr);
    update();
}

void NotepadSnippetSearchResultRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const MaterialColorScheme& scheme = m_look.theme.colorScheme;
    // A scheme whose surfaceContainerHighest is 0 falls back to surface for the card.
    const quint32 cardColor =
        scheme.surfaceContainerHighest != 0 ? scheme.surfaceContainerHighest : scheme.surface;
    // The card excludes the gap at the bottom of the row.
    const QRectF card(0, 0, width(), height() - snippetGap);
    painter.setPen(Qt::NoPen);
    painter.setBrush(notepadArgb(cardColor, 0.48));
    painter.drawRoundedRect(card, 9, 9);

    const qreal textLeft = cardLeft;
    const qreal available = textWidth(width());
    const QFont title = titleFont(m_look);
    painter.setFont(title);
    painter.setPen(notepadArgb(scheme.onSurface));
    const qreal titleHeight = lineHeight(title);
    painter.drawText(QRectF(textLeft, cardVertical, available, titleHeight),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(title).elidedText(m_hit.title, Qt::ElideRight, available));
    const QString excerpt = notepad_search_rows::snippetExcerpt(m_hit);
    const int lines = excerptLines(m_look, excerpt, width());
    if (lines > 0) {
        const QFont font = excerptFont(m_look);
        const QFontMetricsF metrics(font);
        painter.setFont(font);
        painter.setPen(notepadArgb(m_look.theme.hintColor));
        // Two lines at most: the second ends in an ellipsis when the text goes on.
        QTextLayout layout(excerpt, font);
        layout.beginLayout();
        qreal y = cardVertical + titleHeight + 2;
        // Each pass lays out one line at the text width. The last drawn line takes the whole rest
        // of the excerpt from its start, so elidedText ends it with an ellipsis when text remains.
        // simplified folds line breaks, so each part draws on a single line.
        for (int line = 0; line < lines; ++line) {
            QTextLine text = layout.createLine();
            // The layout runs out of lines when the excerpt is shorter than the counted lines.
            if (!text.isValid())
                break;
            text.setLineWidth(available);
            const bool last = line == lines - 1;
            const QString part = last ? excerpt.mid(text.textStart())
                                      : excerpt.mid(text.textStart(), text.textLength());
            painter.drawText(QRectF(textLeft, y, available, metrics.lineSpacing()),
                             Qt::AlignLeft | Qt::TextSingleLine,
                             metrics.elidedText(part.simplified(), Qt::ElideRight, available));
            y += std::ceil(metrics.lineSpacing());
        }
        layout.endLayout();
    }
    // The icon is centred on the card's height. It is drawn in primary when enabled and in
    // onSurface at 38% when disabled.
    app_icon::paint(
        painter,
        QRectF(width() - cardRight - searchIconSize, (card.height() - searchIconSize) / 2,
               searchIconSize, searchIconSize),
        u"add",
        notepadArgb(isEnabled() ? scheme.primary : scheme.onSurface, isEnabled() ? 1.0 : 0.38));
}

void NotepadSnippetSearchResultRow::mouseReleaseEvent(QMouseEvent* event)
{
    // The click acts on release, and only inside the card, not the gap below it.
    if (event->button() == Qt::LeftButton &&
        QRectF(0, 0, width(), height() - snippetGap).contains(event->position()))
        insert();
}

void NotepadSnippetSearchResultRow::insert()
{
    // The single entry for mouse and accessibility; it does nothing while disabled or without a
    // callback.
    if (isEnabled() && m_onInsert)
        m_onInsert();
}

} // namespace vellora
