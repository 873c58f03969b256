/*
 * Decides how an attachment opens and carries it out: the resolver picks a strategy from the
 * stored path, then the MIME type, then the file name's extension. The service tries the
 * in-program preview and falls back to the external opener, turning each failure into a message
 * for the user. The platform opener and the preview loader reach files only through the attachment
 * path gateway, and turn exceptions into a failure result.
 */
#include "infrastructure/media/attachment_open_service.h"

#include "infrastructure/media/attachment_path_gateway.h"

#include <QFile>

#include <exception>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Returns nothing for generic binary types so that the extension decides instead; any other type
// not listed here opens externally.
std::optional<AttachmentFileType> fileTypeOfMime(const QString& mimeType)
{
    if (mimeType == u"application/octet-stream" || mimeType == u"binary/octet-stream")
        return std::nullopt;
    if (mimeType.startsWith(u"image/"))
        return AttachmentFileType::image;
    if (mimeType == u"application/pdf")
        return AttachmentFileType::pdf;
    if (mimeType.startsWith(u"video/"))
        return AttachmentFileType::video;
    return AttachmentFileType::external;
}

// Expects the extension already lower-cased and without its dot, as normalizedExtension gives it.
AttachmentFileType fileTypeOfExtension(const QString& extension)
{
    static const QStringList images{u"jpg"_s, u"jpeg"_s, u"png"_s,  u"webp"_s,
                                    u"gif"_s, u"bmp"_s,  u"heic"_s, u"heif"_s};
    static const QStringList videos{u"mp4"_s, u"mov"_s, u"m4v"_s, u"webm"_s, u"mkv"_s, u"avi"_s};
    if (images.contains(extension))
        return AttachmentFileType::image;
    if (extension == u"pdf")
        return AttachmentFileType::pdf;
    if (videos.contains(extension))
        return AttachmentFileType::video;
    return AttachmentFileType::external;
}

// Only images and PDFs get a preview type; videos open externally like unknown files, so
// openAttachment can rely on previewType being set whenever the mode is inAppPreview.
AttachmentOpenStrategy strategyOf(AttachmentFileType type)
{
    switch (type) {
    case AttachmentFileType::image:
        return {type, AttachmentOpenMode::inAppPreview, AttachmentPreviewType::image};
    case AttachmentFileType::pdf:
        return {type, AttachmentOpenMode::inAppPreview, AttachmentPreviewType::pdf};
    case AttachmentFileType::video:
    case AttachmentFileType::external:
    case AttachmentFileType::unknown:
        break;
    }
    return {type, AttachmentOpenMode::externalApplication, std::nullopt};
}

} // namespace

std::optional<QString> AttachmentDescriptor::normalizedExtension() const
{
    // The extension comes with its leading dot, which mid(1) drops: "Scan.PDF" becomes "pdf", and
    // a name without an extension gives nothing.
    const QString extension = splitFileName(fileName).extension.mid(1).trimmed().toLower();
    if (extension.isEmpty())
        return std::nullopt;
    return extension;
}

std::optional<QString> AttachmentDescriptor::normalizedMimeType() const
{
    if (!mimeType)
        return std::nullopt;
    const QString normalized = mimeType->trimmed().toLower();
    if (normalized.isEmpty())
        return std::nullopt;
    return normalized;
}

// Example: MIME "application/octet-stream" with "clip.MP4" skips the MIME step, finds extension
// "mp4" and opens externally as video; MIME "image/png" wins over any extension.
AttachmentOpenStrategy AttachmentOpenResolver::resolve(const AttachmentDescriptor& descriptor)
{
    if (!descriptor.hasStoragePath())
        return {AttachmentFileType::unknown, AttachmentOpenMode::unsupported, std::nullopt};
    if (const auto mime = descriptor.normalizedMimeType())
        if (const auto type = fileTypeOfMime(*mime))
            return strategyOf(*type);
    if (const auto extension = descriptor.normalizedExtension())
        return strategyOf(fileTypeOfExtension(*extension));
    return strategyOf(AttachmentFileType::unknown);
}

AttachmentOpenService::AttachmentOpenService(AttachmentPreviewLauncher& previewLauncher,
                                             AttachmentExternalOpener& externalOpener)
    : m_previewLauncher(previewLauncher)
    , m_externalOpener(externalOpener)
{}

AttachmentOpenOutcome AttachmentOpenService::openAttachment(QObject* context,
                                                            const AttachmentDescriptor& descriptor)
{
    const AttachmentOpenStrategy strategy = AttachmentOpenResolver::resolve(descriptor);
    switch (strategy.openMode) {
    case AttachmentOpenMode::inAppPreview: {
        // A failed preview falls back to the default application, carrying the launcher's message
        // or a default note that it was opened externally instead; that note is shown only if the
        // external open succeeds.
        const AttachmentPreviewLaunchResult preview =
            m_previewLauncher.openPreview(context, descriptor, *strategy.previewType);
        if (preview.opened)
            return {};
        return openExternally(
            descriptor, preview.message.value_or(u"Could not preview "_s + descriptor.fileName +
                                                 u". Opened it in your default app instead."_s));
    }
    case AttachmentOpenMode::externalApplication:
        return openExternally(descriptor, std::nullopt);
    case AttachmentOpenMode::unsupported:
        break;
    }
    // Reached only when there is no stored path.
    return {u"No preview or external opener is available for "_s + descriptor.fileName + u"."_s};
}

AttachmentOpenOutcome
AttachmentOpenService::openExternally(const AttachmentDescriptor& descriptor,
                                      const std::optional<QString>& messageOnSuccess)
{
    // On success the caller's message, if any, is passed through; on failure the opener's message
    // replaces it.
    const AttachmentExternalOpenResult result = m_externalOpener.open(descriptor);
    if (result.opened)
        return {messageOnSuccess};
    return {result.message.value_or(u"Could not open "_s + descriptor.fileName + u"."_s)};
}

PlatformAttachmentExternalOpener::PlatformAttachmentExternalOpener(AppStorageLayout layout,
                                                                   Launcher launcher)
    : m_layout(std::move(layout))
    , m_launcher(std::move(launcher))
{}

AttachmentExternalOpenResult
PlatformAttachmentExternalOpener::open(const AttachmentDescriptor& descriptor)
{
    const QString fileName = descriptor.fileName;
    try {
        // Exceptions from resolving the path or from the launcher end up as the generic message
        // below.
        const auto path = resolveLocalAttachmentPath(descriptor.storagePath, m_layout);
        if (!path)
            return {false, u"Could not locate "_s + fileName + u" to open it."_s};
        // The MIME hint is passed normalized, or nothing when it is absent or blank.
        const FileLaunchOutcome outcome = m_launcher(*path, descriptor.normalizedMimeType());
        if (outcome.kind == FileLaunchOutcome::Kind::opened)
            return {true, std::nullopt};
        return {false, messageForOutcome(outcome, fileName)};
    } catch (const std::exception&) {
        return {false, u"Could not open "_s + fileName + u"."_s};
    }
}

QString PlatformAttachmentExternalOpener::messageForOutcome(const FileLaunchOutcome& outcome,
                                                            const QString& fileName)
{
    switch (outcome.kind) {
    case FileLaunchOutcome::Kind::fileNotFound:
        return fileName + u" could not be found."_s;
    case FileLaunchOutcome::Kind::noApplication:
        return u"No application is available to open "_s + fileName + u"."_s;
    case FileLaunchOutcome::Kind::permissionDenied:
        return u"Permission was denied while opening "_s + fileName + u"."_s;
    case FileLaunchOutcome::Kind::opened:
    case FileLaunchOutcome::Kind::failed:
        break;
    }
    // For failed outcomes the platform's own words are appended unless blank or "done"; e.g.
    // "access error" gives "Could not open a.txt: access error".
    const QString reported = outcome.message.trimmed();
    if (!reported.isEmpty() && reported != u"done")
        return u"Could not open "_s + fileName + u": "_s + reported;
    return u"Could not open "_s + fileName + u"."_s;
}

AttachmentPreviewPayloadLoader::AttachmentPreviewPayloadLoader(AppStorageLayout layout)
    : m_layout(std::move(layout))
{}

std::optional<QByteArray>
AttachmentPreviewPayloadLoader::loadBytes(const AttachmentDescriptor& descriptor) const
{
    try {
        const auto path = resolveLocalAttachmentPath(descriptor.storagePath, m_layout);
        if (!path)
            return std::nullopt;
        QFile file(*path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        QByteArray bytes = file.readAll();
        // An empty file counts as no payload, the same as a missing one.
        if (bytes.isEmpty())
            return std::nullopt;
        return bytes;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<QString> resolveLocalAttachmentPath(const QString& storedPath,
                                                  const AppStorageLayout& layout)
{
    return resolveReadableAttachmentPath(layout, storedPath);
}

} // namespace vellora
