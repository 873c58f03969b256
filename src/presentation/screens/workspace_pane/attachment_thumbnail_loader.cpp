/*
 * Decodes attachment pictures into cropped thumbnails of one fixed size on the thread pool and
 * keeps them by descriptor key. request resolves the stored path and decodes inside a
 * QFutureWatcher owned by the loader. When that work finishes, the key moves from the pending set
 * to the done map and thumbnailReady is emitted. A missing resolver, an unresolved path or an
 * exception is stored as a null image, so the file is not tried again.
 */
#include "presentation/screens/workspace_pane/attachment_thumbnail_loader.h"

#include <QFutureWatcher>
#include <QImageReader>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace vellora {

namespace {

// Refuses pictures whose decoded pixels would take more, so a huge or hostile file cannot
// exhaust memory for a 54 px tile.
constexpr int allocationLimitMb = 64;

} // namespace

QImage decodeAttachmentThumbnail(const QString& path, const QSize& size)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(allocationLimitMb);
    const QSize full = reader.size();
    // Asking for a scaled size lets decoders that support it skip full resolution; expanding keeps
    // the aspect ratio and covers the target, e.g. 1000x500 toward 54x54 gives 108x54.
    if (full.isValid() && !full.isEmpty() && reader.supportsOption(QImageIOHandler::ScaledSize))
        reader.setScaledSize(full.scaled(size, Qt::KeepAspectRatioByExpanding));
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Handlers without ScaledSize, or ones that round, leave another size, so this rescale makes
    // the image cover the target before the crop.
    if (image.size() != size) {
        image = image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    }
    // Centred crop: for 108x54 cut to 54x54 the offset is (27, 0).
    const QPoint offset((image.width() - size.width()) / 2, (image.height() - size.height()) / 2);
    return image.copy(QRect(offset, size));
}

AttachmentThumbnailLoader::AttachmentThumbnailLoader(FileResolver resolveFile, QSize size,
                                                     QObject* parent)
    : QObject(parent)
    , m_resolveFile(std::move(resolveFile))
    , m_size(size)
{}

AttachmentThumbnailLoader::~AttachmentThumbnailLoader() = default;

QString AttachmentThumbnailLoader::keyOf(const AttachmentDescriptor& descriptor)
{
    return descriptor.fileName + u'\n' + descriptor.storagePath + u'\n' +
           descriptor.mimeType.value_or(QString());
}

std::optional<QImage>
AttachmentThumbnailLoader::thumbnail(const AttachmentDescriptor& descriptor) const
{
    const auto found = m_done.constFind(keyOf(descriptor));
    if (found == m_done.cend())
        return std::nullopt;
    return *found;
}

void AttachmentThumbnailLoader::request(const AttachmentDescriptor& descriptor)
{
    const QString key = keyOf(descriptor);
    // Pending keys count too, so several tiles asking at once start a single decode.
    if (m_done.contains(key) || m_pending.contains(key))
        return;
    if (!m_resolveFile) {
        m_done.insert(key, QImage());
        emit thumbnailReady(key);
        return;
    }
    m_pending.insert(key);
    auto* watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, key] {
        m_pending.remove(key);
        m_done.insert(key, watcher->result());
        watcher->deleteLater();
        emit thumbnailReady(key);
    });
    watcher->setFuture(QtConcurrent::run(
        [resolve = m_resolveFile, storedPath = descriptor.storagePath, size = m_size]() -> QImage {
            try {
                const std::optional<QString> path = resolve(storedPath);
                return path ? decodeAttachmentThumbnail(*path, size) : QImage();
            } catch (const std::exception&) {
                return {};
            }
        }));
}

} // namespace vellora

#include "moc_attachment_thumbnail_loader.cpp"
