#pragma once

#include "infrastructure/storage/app_storage_layout.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace vellora {

// What opening needs of an attachment.
struct AttachmentDescriptor
{
    QString fileName;
    QString storagePath;
    std::optional<QString> mimeType;

    // Extension of the file name, trimmed, lower-cased, without its dot.
    std::optional<QString> normalizedExtension() const;
    std::optional<QString> normalizedMimeType() const;
    bool hasStoragePath() const { return !storagePath.trimmed().isEmpty(); }
};

enum class AttachmentFileType
{
    image,
    pdf,
    video,
    external,
    unknown,
};

enum class AttachmentOpenMode
{
    inAppPreview,
    externalApplication,
    unsupported,
};

enum class AttachmentPreviewType
{
    image,
    pdf,
};

struct AttachmentOpenStrategy
{
    AttachmentFileType fileType = AttachmentFileType::unknown;
    AttachmentOpenMode openMode = AttachmentOpenMode::unsupported;
    std::optional<AttachmentPreviewType> previewType;

    bool operator==(const AttachmentOpenStrategy& other) const = default;
};

// How an attachment opens: images and PDF documents in the program, everything else in the
// default application, nothing without a stored file.
class AttachmentOpenResolver
{
public:
    static AttachmentOpenStrategy resolve(const AttachmentDescriptor& descriptor);
};

// Message for the user, none when it opened without anything to report.
struct AttachmentOpenOutcome
{
    std::optional<QString> message;
    bool operator==(const AttachmentOpenOutcome& other) const = default;
};

struct AttachmentPreviewLaunchResult
{
    bool opened = false;
    std::optional<QString> message;
};

struct AttachmentExternalOpenResult
{
    bool opened = false;
    std::optional<QString> message;
    bool operator==(const AttachmentExternalOpenResult& other) const = default;
};

// Opens the in-program preview (the workspace pane provides it).
class AttachmentPreviewLauncher
{
public:
    virtual ~AttachmentPreviewLauncher() = default;
    virtual AttachmentPreviewLaunchResult openPreview(QObject* context,
                                                      const AttachmentDescriptor& descriptor,
                                                      AttachmentPreviewType previewType) = 0;
};

// Opens the attachment's file in the system's default application.
class AttachmentExternalOpener
{
public:
    virtual ~AttachmentExternalOpener() = default;
    virtual AttachmentExternalOpenResult open(const AttachmentDescriptor& descriptor) = 0;
};

// What the operating system reported when asked to open a file.
struct FileLaunchOutcome
{
    enum class Kind
    {
        opened,
        fileNotFound,
        noApplication,
        permissionDenied,
        failed,
    };
    Kind kind = Kind::failed;
    QString message; // the platform's own words, for `failed`
};

// Opens stored attachment files, reached through the attachment path gateway, with the default
// application.
class PlatformAttachmentExternalOpener final : public AttachmentExternalOpener
{
public:
    // Asks the system to open a local file (path, MIME type hint).
    using Launcher =
        std::function<FileLaunchOutcome(const QString& path, const std::optional<QString>& mime)>;

    PlatformAttachmentExternalOpener(AppStorageLayout layout, Launcher launcher);

    AttachmentExternalOpenResult open(const AttachmentDescriptor& descriptor) override;

    static QString messageForOutcome(const FileLaunchOutcome& outcome, const QString& fileName);

private:
    AppStorageLayout m_layout;
    Launcher m_launcher;
};

// Carries out the resolver's decision; a preview that cannot be shown falls back to the
// default application and says so.
class AttachmentOpenService
{
public:
    AttachmentOpenService(AttachmentPreviewLauncher& previewLauncher,
                          AttachmentExternalOpener& externalOpener);

    AttachmentOpenOutcome openAttachment(QObject* context, const AttachmentDescriptor& descriptor);

private:
    AttachmentOpenOutcome openExternally(const AttachmentDescriptor& descriptor,
                                         const std::optional<QString>& messageOnSuccess);

    AttachmentPreviewLauncher& m_previewLauncher;
    AttachmentExternalOpener& m_externalOpener;
};

// The bytes of an attachment for its preview; nothing when there is no file or it is empty.
class AttachmentPreviewPayloadLoader
{
public:
    explicit AttachmentPreviewPayloadLoader(AppStorageLayout layout);
    std::optional<QByteArray> loadBytes(const AttachmentDescriptor& descriptor) const;

private:
    AppStorageLayout m_layout;
};

// The local file of a stored path, through the attachment path gateway.
std::optional<QString> resolveLocalAttachmentPath(const QString& storedPath,
                                                  const AppStorageLayout& layout);

} // namespace vellora
