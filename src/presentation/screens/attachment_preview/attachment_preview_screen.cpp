/*
 * Builds the full-window attachment preview: a bar with a back button and the file name, above
 * either a zoomable image or a multi-page PDF view, or a centred line when neither can be shown.
 * The constructor picks the content from the preview type; buildImage and buildPdf return null on
 * failure, and the constructor then falls back to buildUnavailable, which sets the flag
 * showsUnavailable reports. Escape or the back button emits closeRequested; Control with plus,
 * minus or the wheel zooms the PDF through zoomPdfBy.
 */
#include "presentation/screens/attachment_preview/attachment_preview_screen.h"

#include "presentation/screens/attachment_preview/zoomable_image_view.h"
#include "presentation/theme/app_theme_token_access.h"
#include "presentation/widgets/app_icon.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Decoded pixels a preview may take: a 64-megapixel photo in 32-bit colour.
constexpr qint64 previewImageByteLimit = qint64(256) * 1024 * 1024;

// The PDF zoom factor stays between a quarter and six times, whatever the steps add up to.
constexpr qreal pdfMinZoom = 0.25;
constexpr qreal pdfMaxZoom = 6.0;

} // namespace

std::optional<QImage> decodePreviewImage(const QByteArray& bytes)
{
    // Empty input fails before any reader is made.
    if (bytes.isEmpty())
        return std::nullopt;
    // The decoders also refuse allocations beyond this, for sizes a header under-reports.
    QImageReader::setAllocationLimit(static_cast<int>(previewImageByteLimit / (1024 * 1024)));
    // The bytes are read through an in-memory buffer so the reader can look at the header before
    // decoding anything.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Orientation stored in the image's metadata is applied while reading.
    reader.setAutoTransform(true);
    // The size comes from the header, before decoding. At 4 bytes a pixel, 8192 by 8192 is exactly
    // the limit and passes; one more column fails. An invalid size skips this check and leaves the
    // refusal to the decoder's allocation limit.
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() * 4 > previewImageByteLimit)
        return std::nullopt;
    QImage image = reader.read();
    // A null image covers every decoding failure, including one the allocation limit stopped.
    if (image.isNull())
        return std::nullopt;
    return image;
}

AttachmentPreviewScreen::AttachmentPreviewScreen(AttachmentDescriptor descriptor,
                                                 AttachmentPreviewType previewType,
                                                 const QByteArray& bytes, const AppThemeData& theme,
                                                 const LocalFileResolver& resolveLocalFile,
                                                 QWidget* parent)
    : QWidget(parent)
    , m_descriptor(std::move(descriptor))
{
    setObjectName(u"attachmentPreviewScreen"_s);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    // An image sits on the media backdrop with white text, bar included; a PDF uses the theme's
    // scaffold and surface colours with its on-surface text.
    const bool image = previewType == AttachmentPreviewType::image;
    const QColor backdrop = QColor::fromRgba(appThemeTokens(theme).mediaPreviewBackground);
    const QColor page = image ? backdrop : QColor::fromRgba(theme.scaffoldBackground);
    const QColor foreground =
        image ? QColor(Qt::white) : QColor::fromRgba(theme.colorScheme.onSurface);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, page);
    colours.setColor(QPalette::Base, page);
    colours.setColor(QPalette::WindowText, foreground);
    setPalette(colours);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(
        buildBar(image ? backdrop : QColor::fromRgba(theme.colorScheme.surface), foreground));
    // Null content falls back to the unavailable line; the stretch gives the content all the
    // height below the bar.
    QWidget* content = image ? buildImage(bytes) : buildPdf(bytes, resolveLocalFile);
    layout->addWidget(content ? content : buildUnavailable(foreground), 1);
}

void AttachmentPreviewScreen::keyPressEvent(QKeyEvent* event)
{
    // Only a bare Escape closes; Escape with any modifier goes on to the base handler.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        emit closeRequested();
        return;
    }
    // Zoom keys act only when a PDF view was built. Key_Equal lets the unshifted plus key zoom in;
    // 1.25 and 0.8 undo each other.
    if (m_pdfView && event->modifiers().testFlag(Qt::ControlModifier)) {
        if (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal)
            return zoomPdfBy(1.25);
        if (event->key() == Qt::Key_Minus)
            return zoomPdfBy(0.8);
    }
    // Every other key goes to the base handler.
    QWidget::keyPressEvent(event);
}

bool AttachmentPreviewScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Control and the wheel zoom the document; the wheel alone scrolls it.
    if (m_pdfView && watched == m_pdfView->viewport() && event->type() == QEvent::Wheel) {
        // The filter is installed on the PDF view's viewport in buildPdf, which is where that view
        // receives its wheel events.
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // Each Control-wheel event zooms by 1.1 or its reciprocal, whatever the size of the delta,
        // and is swallowed; a plain or horizontal-only wheel falls through and scrolls.
        if (wheel->modifiers().testFlag(Qt::ControlModifier) && wheel->angleDelta().y() != 0) {
            zoomPdfBy(wheel->angleDelta().y() > 0 ? 1.1 : 1.0 / 1.1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AttachmentPreviewScreen::zoomPdfBy(qreal factor)
{
    const qreal current = m_pdfView->zoomFactor();
    // Leaving fit-to-width makes the view use the factor; the current factor is read first, so the
    // first step starts from the fitted size. At 5.0, a step of 1.25 gives 6.25, clamped to 6.
    m_pdfView->setZoomMode(QPdfView::ZoomMode::Custom);
    m_pdfView->setZoomFactor(std::clamp(current * factor, pdfMinZoom, pdfMaxZoom));
}

QWidget* AttachmentPreviewScreen::buildBar(const QColor& background, const QColor& foreground)
{
    auto* bar = new QWidget(this);
    bar->setObjectName(u"previewBar"_s);
    bar->setAutoFillBackground(true);
    QPalette colours = bar->palette();
    colours.setColor(QPalette::Window, background);
    colours.setColor(QPalette::WindowText, foreground);
    bar->setPalette(colours);
    // The bar keeps a fixed 56 pixels; the content takes the rest.
    bar->setFixedHeight(56);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 16, 0);
    row->setSpacing(8);
    auto* back = new QToolButton(bar);
    back->setObjectName(u"previewClose"_s);
    back->setAutoRaise(true);
    back->setIcon(app_icon::icon(u"arrow_back", foreground, 24));
    back->setIconSize(QSize(24, 24));
    back->setToolTip(u"Close preview"_s);
    // Clicking the button does not take keyboard focus, so it stays with the screen, whose
    // keyPressEvent handles Escape and the zoom keys.
    back->setFocusPolicy(Qt::NoFocus);
    connect(back, &QToolButton::clicked, this, &AttachmentPreviewScreen::closeRequested);
    auto* title = new QLabel(bar);
    title->setObjectName(u"previewTitle"_s);
    // The file name is shown as plain text, never read as markup.
    title->setTextFormat(Qt::PlainText);
    title->setText(m_descriptor.fileName);
    QFont font = title->font();
    font.setPixelSize(20);
    title->setFont(font);
    row->addWidget(back);
    row->addWidget(title, 1);
    return bar;
}

QWidget* AttachmentPreviewScreen::buildImage(const QByteArray& bytes)
{
    const std::optional<QImage> image = decodePreviewImage(bytes);
    if (!image)
        return nullptr;
    return new ZoomableImageView(*image, this);
}

QWidget* AttachmentPreviewScreen::buildPdf(const QByteArray& bytes,
                                           const LocalFileResolver& resolveLocalFile)
{
    // The document is a child of the screen and lives as long as it, even when loading fails.
    m_document = new QPdfDocument(this);
    if (!bytes.isEmpty()) {
        // The document reads from the buffer for as long as it is shown.
        auto* buffer = new QBuffer(m_document);
        // The buffer is a child of the document, so it outlives every read the document makes.
        buffer->setData(bytes);
        buffer->open(QIODevice::ReadOnly);
        m_document->load(buffer);
    } else {
        // Without bytes, the PDF is read from the local file the resolver gives for the stored
        // path.
        std::optional<QString> path;
        // A missing resolver, one that throws a std::exception or one that gives no path all lead
        // to the unavailable line.
        try {
            if (resolveLocalFile)
                path = resolveLocalFile(m_descriptor.storagePath);
        } catch (const std::exception&) {
            // A stored path the gateway refuses shows as unavailable, like a missing file.
        }
        if (!path)
            return nullptr;
        m_document->load(*path);
    }
    // A document that did not load or has no pages falls back to the unavailable line.
    if (m_document->status() != QPdfDocument::Status::Ready || m_document->pageCount() <= 0)
        return nullptr;
    // The view follows no link inside the document: a preview opens nothing on its own.
    m_pdfView = new QPdfView(this);
    m_pdfView->setObjectName(u"previewPdfView"_s);
    // The stored path serves as the view's accessible name.
    m_pdfView->setAccessibleName(m_descriptor.storagePath);
    m_pdfView->setPageMode(QPdfView::PageMode::MultiPage);
    // The view starts fitted to its width; the first zoom step switches it to a custom factor.
    m_pdfView->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_pdfView->setPageSpacing(12);
    m_pdfView->setDocumentMargins(QMargins(12, 12, 12, 12));
    m_pdfView->setFrameShape(QFrame::NoFrame);
    // Like the back button, the view keeps focus off itself, leaving keys to the screen.
    m_pdfView->setFocusPolicy(Qt::NoFocus);
    m_pdfView->setDocument(m_document);
    // This filter is what turns Control-wheel into zoom.
    m_pdfView->viewport()->installEventFilter(this);
    // The view opens at the top of the first page.
    m_pdfView->pageNavigator()->jump(0, QPointF(), 0);
    return m_pdfView;
}

QWidget* AttachmentPreviewScreen::buildUnavailable(const QColor& foreground)
{
    // Set here, so showsUnavailable is true exactly when this fallback was built.
    m_unavailable = true;
    auto* label = new QLabel(this);
    label->setObjectName(u"previewUnavailable"_s);
    label->setTextFormat(Qt::PlainText);
    // Plain text keeps the file name from being read as markup.
    label->setText(u"Preview unavailable for "_s + m_descriptor.fileName + u"."_s);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setContentsMargins(24, 24, 24, 24);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, foreground);
    label->setPalette(colours);
    return label;
}

} // namespace vellora

#include "moc_attachment_preview_screen.cpp"
