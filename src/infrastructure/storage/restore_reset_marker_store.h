#pragma once

#include "domain/models/restore_reset_marker.h"

#include <QString>

#include <optional>

namespace vellora {

class AppStorageLayout;

// Where the pending restore-reset is recorded. Reads and writes are a few hundred bytes and
// answer at once.
class RestoreResetMarkerStore
{
public:
    virtual ~RestoreResetMarkerStore() = default;

    // The marker, or none. Throws RestoreResetMarkerFormatException or FileSystemError.
    virtual std::optional<RestoreResetMarker> read() = 0;
    // Replaces the marker; once it returns, the new one survives a crash.
    virtual void write(const RestoreResetMarker& marker) = 0;
    // Deletes the marker and any half-written twin.
    virtual void clear() = 0;
};

// The marker as ".vellora_restore_reset_marker.json" beside the library root (outside the
// folder a backup import swaps), written through a twin with ".tmp" appended: a crash after the
// twin was complete leaves it to be promoted by the next read; a crash while it was written
// leaves a broken twin beside the intact marker, which the next read discards.
class LocalRestoreResetMarkerStore final : public RestoreResetMarkerStore
{
public:
    static inline const QString fileName = QStringLiteral(".vellora_restore_reset_marker.json");

    explicit LocalRestoreResetMarkerStore(const AppStorageLayout& layout);

    std::optional<RestoreResetMarker> read() override;
    void write(const RestoreResetMarker& marker) override;
    void clear() override;

    const QString& markerPath() const { return m_markerPath; }
    QString temporaryPath() const { return m_markerPath + QStringLiteral(".tmp"); }

    // The marker path of a library root.
    static QString markerPathFor(const QString& appRootPath);

private:
    QString m_markerPath;
};

} // namespace vellora
