#pragma once

#include "infrastructure/media/attachment_open_service.h"
#include "presentation/theme/app_theme_data.h"

#include <QByteArray>
#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

class QPdfDocument;
class QPdfView;

namespace vellora {

// Decodes an image for the preview, refusing one whose decoded pixels would take more memory
// than a preview may use; none when it does not decode.
std::optional<QImage> decodePreviewImage(const QByteArray& bytes);

// An attachment over the whole window: a bar with its file name above the image (zoomed and
// panned) or the PDF document (every page, scrolled and zoomed), or a line saying it cannot be
// shown. Escape asks to close it.
class AttachmentPreviewScreen final : public QWidget
{
    Q_OBJECT

public:
    // The local file of a stored path, for a PDF shown from its file.
    using LocalFileResolver = std::function<std::optional<QString>(const QString& storagePath)>;

    AttachmentPreviewScreen(AttachmentDescriptor descriptor, AttachmentPreviewType previewType,
                            const QByteArray& bytes, const AppThemeData& theme,
                            const LocalFileResolver& resolveLocalFile, QWidget* parent = nullptr);

    bool showsUnavailable() const { return m_unavailable; }
    // The document's view; none for an image or a document that could not be read.
    QPdfView* pdfView() const { return m_pdfView; }

signals:
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildBar(const QColor& background, const QColor& foreground);
    QWidget* buildImage(const QByteArray& bytes);
    QWidget* buildPdf(const QByteArray& bytes, const LocalFileResolver& resolveLocalFile);
    QWidget* buildUnavailable(const QColor& foreground);
    void zoomPdfBy(qreal factor);

    AttachmentDescriptor m_descriptor;
    QPdfDocument* m_document = nullptr;
    QPdfView* m_pdfView = nullptr;
    bool m_unavailable = false;
};

} // namespace vellora
