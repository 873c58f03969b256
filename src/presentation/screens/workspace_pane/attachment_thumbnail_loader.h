#pragma once

#include "infrastructure/media/attachment_open_service.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>

#include <functional>
#include <optional>

namespace vellora {

// An image attachment's file decoded at `size`: scaled to cover it and cropped to its middle.
// A null image when the file cannot be read or decoded, or its decoded size exceeds the
// allocation limit.
QImage decodeAttachmentThumbnail(const QString& path, const QSize& size);

// Decodes the thumbnails of image attachments on the thread pool, once per descriptor (file
// name, stored path, MIME type), and keeps them for the tiles that ask again. Stored paths are
// read only through `resolveFile`, which may be called on any thread.
class AttachmentThumbnailLoader final : public QObject
{
    Q_OBJECT

public:
    using FileResolver = std::function<std::optional<QString>(const QString& storedPath)>;

    AttachmentThumbnailLoader(FileResolver resolveFile, QSize size, QObject* parent = nullptr);
    ~AttachmentThumbnailLoader() override;

    static QString keyOf(const AttachmentDescriptor& descriptor);

    // The decoded thumbnail: none while it is not decoded yet, a null image when it failed.
    std::optional<QImage> thumbnail(const AttachmentDescriptor& descriptor) const;
    // Starts decoding unless the descriptor is decoded or being decoded.
    void request(const AttachmentDescriptor& descriptor);

signals:
    void thumbnailReady(const QString& key);

private:
    FileResolver m_resolveFile;
    QSize m_size;
    QHash<QString, QImage> m_done;
    QSet<QString> m_pending;
};

} // namespace vellora
