#include "presentation/screens/notepad_mode/notepad_line_number_gutter.h"

#include "presentation/notepad/notepad_document_tracker.h"
#include "presentation/widgets/composer_text_editor.h"

#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace vellora {

namespace {

// Room between the numbers and the text.
constexpr int numberMargin = 8;

} // namespace

NotepadLineNumberGutter::NotepadLineNumberGutter(ComposerTextEditorViewController& viewController,
                                                 QScrollBar& scroll,
                                                 NotepadDocumentTracker& document, QWidget* parent)
    : QWidget(parent)
    , m_viewController(&viewController)
    , m_document(document)
{
    setObjectName(QStringLiteral("notepadLineNumberGutter"));
    setFocusPolicy(Qt::NoFocus);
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
    const int size = composerFont.pixelSize() > 0 ? composerFont.pixelSize() : 12;
    m_font.setPixelSize(std::max(size - 1, 9));
    m_numberColor = numberColor;
    m_bandColor = bandColor;
    update();
}

void NotepadLineNumberGutter::scheduleGeometryUpdate()
{
    if (m_geometryUpdateScheduled)
        return;
    m_geometryUpdateScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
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
    const std::optional<qsizetype> upper =
        m_viewController->textPositionForGlobalOffset(field->topLeft() + QPoint(1, 1));
    const std::optional<qsizetype> lower =
        m_viewController->textPositionForGlobalOffset(field->bottomLeft() + QPoint(1, -1));
    if (!upper || !lower)
        return;

    const NotepadDocumentMetrics& metrics = *m_document.metrics();
    const qsizetype first = metrics.lineIndexForOffset(*upper);
    const qsizetype last = metrics.lineIndexForOffset(*lower);
    const double gutterTop = mapToGlobal(QPoint(0, 0)).y();
    const double gutterHeight = height();
    const qsizetype caretLine = m_document.caretPosition().line;
    const auto lineCount = qsizetype(metrics.lines().size());

    std::vector<NotepadLineNumberMark> marks;
    for (qsizetype i = std::max<qsizetype>(first - 1, 0);
         i <= std::min<qsizetype>(lineCount - 1, last + 1); ++i) {
        const std::optional<QRect> caret =
            m_viewController->globalCaretRectForPosition(metrics.lines()[size_t(i)].start);
        if (!caret)
            continue;
        const double top = caret->top() - gutterTop;
        const double rowHeight = caret->height();
        if (top > gutterHeight || top + rowHeight < 0)
            continue;
        marks.push_back({i + 1, top, rowHeight, i + 1 == caretLine});
    }
    if (NotepadChromeGeometry::marksEqual(marks, m_marks))
        return;
    m_marks = std::move(marks);
    update();
}

void NotepadLineNumberGutter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(m_font);
    const int textWidth = std::max(width() - numberMargin, 0);
    for (const NotepadLineNumberMark& mark : m_marks) {
        if (mark.isCurrent)
            painter.fillRect(QRectF(0, mark.top, width(), mark.height), m_bandColor);
        painter.setPen(m_numberColor);
        const QRectF box(0, mark.top, textWidth, std::max(mark.height, 1.0));
        painter.drawText(box, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine,
                         QString::number(mark.lineNumber));
    }
}

} // namespace vellora
