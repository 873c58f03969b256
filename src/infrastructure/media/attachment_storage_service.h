#pragma once

#include "core/utils/id_generator.h"
#include "domain/models/attachment_import_source.h"
#include "infrastructure/storage/app_storage_layout.h"

#include <QString>

#include <optional>

namespace vellora {

// A file copied into the library's attachments folder.
struct StoredAttachmentFile
{
    QString originalFilename;
    QString storagePath; // relative to the library root, "/"-separated
    qint64 fileSizeBytes = 0;
    QString checksum; // SHA-256 of the stored bytes, lower-case hexadecimal

    bool operator==(const StoredAttachmentFile& other) const = default;
};

// Where one import will land, chosen before its copy starts (on the thread that owns the id
// generator), so that a copy running elsewhere needs nothing but the layout.
struct PlannedAttachmentImport
{
    AttachmentImportSource source;
    QString storagePath; // relative to the library root, "/"-separated
};

class AttachmentCopyGate;

// The one owner of the managed attachment files: every attached file is copied in under a
// fresh token, and only this service deletes them.
class AttachmentStorageService
{
public:
    AttachmentStorageService(const IdGenerator& idGenerator, AppStorageLayout layout);
    virtual ~AttachmentStorageService() = default;

    // Copies the source's file (or writes its bytes) into the attachments folder: planImport
    // and storeImport in one go.
    StoredAttachmentFile importSource(const AttachmentImportSource& source) const;

    // Picks the stored path of a new import under a fresh token.
    PlannedAttachmentImport planImport(const AttachmentImportSource& source) const;

    // Streams the source into its planned place; safe to call on any thread. Only a regular
    // file (links followed) is read: a pipe would block for good and a device give no or
    // endless bytes. A copy that fails or that `gate` cancels leaves nothing behind; a cancelled
    // one gives none. Throws std::invalid_argument "Attachment source did not include data."
    // for a source with neither path nor bytes, AppStorageException naming the file for
    // anything that cannot be read or stored.
    std::optional<StoredAttachmentFile> storeImport(const PlannedAttachmentImport& plan,
                                                    AttachmentCopyGate* gate = nullptr) const;

    // Throws StoragePathOutsideRootError for a path that climbs out of the root.
    QString resolvePath(const QString& storedPath) const;

    // Deletes a managed file and the folders it leaves empty, never the attachments folder
    // itself. A missing file, or a path outside the attachments folder, deletes nothing.
    // Throws AppStorageException when the file exists and cannot be deleted.
    virtual void deleteStoredFile(const QString& storedPath) const;

    const AppStorageLayout& layout() const { return m_layout; }

private:
    void cleanupEmptyManagedParents(const QString& folder) const;

    const IdGenerator& m_idGenerator;
    AppStorageLayout m_layout;
};

} // namespace vellora
