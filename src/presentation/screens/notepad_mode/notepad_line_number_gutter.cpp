/*
 * Paints line numbers next to the composer's text for the lines in view, with a band behind the
 * caret's line. Scroll value and range changes, document metrics, caret moves and resizes all call
 * scheduleGeometryUpdate, which merges them into one queued updateGeometryNow. That step maps the
 * field's top and bottom to lines, asks the view controller for those rows' global rectangles and
 * stores marks, repainting only when the marks change. paintEvent draws the numbers right-aligned
 * and keeps their laid-out text between paints. The widget lets mouse events pass through, takes
 * no focus and is hidden from screen readers.
 */
#include "presentation/screens/notepad_mode/notepad_line_number_gutter.h"

#include "presentation/notepad/notepad_document_tracker.h"
#include "presentation/widgets/accessible_factory.h"
#include "presentation/widgets/composer_text_editor.h"

#include <QAccessibleWidget>
#include <QPainter>
#include <QScrollBar>
#include <QStaticText>

#include <algorithm>

namespace vellora {

namespace {

// Room between the numbers and the text.
constexpr int numberMargin = 8;

// The numbers only count the text's lines, which a screen reader reads from the text itself:
// the column tells it nothing and is kept from it.
class NotepadLineNumberGutterAccessible final : public QAccessibleWidget
{
public:
    explicit NotepadLineNumberGutterAccessible(QWidget* gutter)
        : QAccessibleWidget(gutter, QAccessible::NoRole)
    {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // Marked invisible and not focusable, with empty text, so assistive tools skip the column.
        state.invisible = true;
        state.focusable = false;
        return state;
    }
    QString text(QAccessible::Text) const override { return {}; }
};

} // namespace

NotepadLineNumberGutter::NotepadLineNumberGutter(ComposerTextEditorViewController& viewController,
                                                 QScrollBar& scroll,
                                                 NotepadDocumentTracker& document, QWidget* parent)
    : QWidget(parent)
    , m_viewController(&viewController)
    , m_document(document)
{
    installAccessibleFactory<NotepadLineNumberGutter, NotepadLineNumberGutterAccessible>();
    setObjectName(QStringLiteral("notepadLineNumberGutter"));
    setFocusPolicy(Qt::NoFocus);
    // Clicks pass through to the widgets beneath the numbers.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&scroll, &QScrollBar::valueChanged, this,
            &NotepadLineNumberGutter::scheduleGeometryUpdate);
    connect(&scroll, &QScrollBar::rangeChanged, this,
            &NotepadLineNumberGutter::scheduleGeometryUpdate);
    connect(&document, &NotepadDocumentTracker::metricsChanged, this,
            &NotepadLineNumberGutter::scheduleGeometryUpdate);
    connect(&document, &NotepadDocumentTracker::caretPositionChanged, this,
            &NotepadLineNumberGutter::scheduleGeometryUpdate);
    scheduleGeometryUpdate();
}

void NotepadLineNumberGutter::setTextStyle(const QFont& composerFont, const QColor& numberColor,
                                           const QColor& bandColor)
{
    m_font = composerFont;
    // pixelSize() is not positive for a font set in points, so 12 is assumed; the numbers are one
    // pixel smaller with a floor of 9, e.g. 14 becomes 13 and 9 stays 9.
    const int size = composerFont.pixelSize() > 0 ? composerFont.pixelSize() : 12;
    m_font.setPixelSize(std::max(size - 1, 9));
    m_numberColor = numberColor;
    m_bandColor = bandColor;
    // Cached static texts were prepared with the old font, so they are dropped.
    m_numberTexts.clear();
    update();
}

void NotepadLineNumberGutter::scheduleGeometryUpdate()
{
    // Signals fired in the same event-loop pass cause only one queued update.
    if (m_geometryUpdateScheduled)
        return;
    m_geometryUpdateScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The flag is cleared before the update runs, so a signal fired during it queues
            // another.
            m_geometryUpdateScheduled = false;
            updateGeometryNow();
        },
        Qt::QueuedConnection);
}

void NotepadLineNumberGutter::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    scheduleGeometryUpdate();
}

void NotepadLineNumberGutter::updateGeometryNow()
{
    // Until the field is laid out the numbers painted last stay.
    if (!m_viewController || !isVisible() || width() <= 0 || height() <= 0)
        return;
    const std::optional<QRect> field = m_viewController->editableGlobalRect();
    if (!field || field->isEmpty())
        return;
    // Points one pixel inside the field's top-left and bottom-left corners give the first and last
    // visible rows; QRect's bottom is inclusive, hence the -1.
    const std::optional<qsizetype> upper =
        m_viewController->rowStartForGlobalOffset(field->topLeft() + QPoint(1, 1));
    const std::optional<qsizetype> lower =
        m_viewController->rowStartForGlobalOffset(field->bottomLeft() + QPoint(1, -1));
    if (!upper || !lower)
        return;

    const NotepadDocumentMetrics& metrics = *m_document.metrics();
    const qsizetype first = metrics.lineIndexForOffset(*upper);
    const qsizetype last = metrics.lineIndexForOffset(*lower);
    const double gutterTop = mapToGlobal(QPoint(0, 0)).y();
    const double gutterHeight = height();
    const qsizetype caretLine = m_document.caretPosition().line;
    const auto lineCount = qsizetype(metrics.lines().size());

    // One extra line on each side, clamped to the document, covers rows that are partly visible;
    // e.g. first 10, last 40 and 41 lines give 9 to 40.
    const qsizetype from = std::max<qsizetype>(first - 1, 0);
    const qsizetype to = std::min<qsizetype>(lineCount - 1, last + 1);
    QList<qsizetype> starts;
    for (qsizetype i = from; i <= to; ++i)
        starts.append(metrics.lines()[size_t(i)].start);
    const QList<QRect> rows = m_viewController->globalRowRectsForPositions(starts);
    std::vector<NotepadLineNumberMark> marks;
    // The loop runs over the rectangles returned, in case fewer come back than were asked for.
    for (qsizetype i = from; i < from + rows.size(); ++i) {
        const QRect& row = rows[i - from];
        const double top = row.top() - gutterTop;
        const double rowHeight = row.height();
        // Rows wholly above or below the gutter get no mark.
        if (top > gutterHeight || top + rowHeight < 0)
            continue;
        // Numbers are 1-based (i + 1), and the caret line is compared against that number.
        marks.push_back({i + 1, top, rowHeight, i + 1 == caretLine});
    }
    // Repainting is skipped when scrolling or edits leave the marks unchanged.
    if (NotepadChromeGeometry::marksEqual(marks, m_marks))
        return;
    m_marks = std::move(marks);
    update();
}

void NotepadLineNumberGutter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(m_font);
    painter.setPen(m_numberColor);
    const int textWidth = std::max(width() - numberMargin, 0);
    // A scroll step moves the numbers; laid out once each, they are only drawn again.
    QHash<qsizetype, QStaticText> shown;
    for (const NotepadLineNumberMark& mark : m_marks) {
        if (mark.isCurrent)
            painter.fillRect(QRectF(0, mark.top, width(), mark.height), m_bandColor);
        QStaticText number = m_numberTexts.value(mark.lineNumber);
        // A missing cache entry comes back as an empty QStaticText, which marks that the number
        // still has to be prepared with the current font.
        if (number.text().isEmpty()) {
            number.setText(QString::number(mark.lineNumber));
            number.setTextFormat(Qt::PlainText);
            number.prepare(QTransform(), m_font);
        }
        // The right edge sits numberMargin pixels before the gutter's edge, so the numbers are
        // right-aligned.
        painter.drawStaticText(QPointF(textWidth - number.size().width(), mark.top), number);
        shown.insert(mark.lineNumber, number);
    }
    m_numberTexts = std::move(shown);
}

} // namespace vellora
