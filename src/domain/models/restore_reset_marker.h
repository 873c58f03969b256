#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace vellora {

// Marker text that is not a marker: malformed JSON or a member of the wrong type.
class RestoreResetMarkerFormatException : public std::runtime_error
{
public:
    explicit RestoreResetMarkerFormatException(const QString& message);
};

// An active marker of another account than the signed-in one, or with nobody signed in.
class RestoreResetMarkerAccountMismatchException : public std::runtime_error
{
public:
    RestoreResetMarkerAccountMismatchException();
};

// What the restored library must hold, by kind ("projects", "conversations", "dialogs",
// "snippets"), in the order written.
class RestoreResetExpectedCounts
{
public:
    using Entry = std::pair<QString, qint64>;

    RestoreResetExpectedCounts() = default;
    RestoreResetExpectedCounts(std::initializer_list<Entry> entries)
        : m_entries(entries)
    {}

    // The count of `key`, or 0 when it has none.
    qint64 value(const QString& key) const;
    // Sets a key's count, keeping its place, or appends it.
    void set(const QString& key, qint64 count);
    const std::vector<Entry>& entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.empty(); }

    bool operator==(const RestoreResetExpectedCounts&) const = default;

private:
    std::vector<Entry> m_entries;
};

// The durable record of a pending replacement of the cloud copy by this device's library: which
// restore, for which account, how far it got and what the local library must hold.
struct RestoreResetMarker
{
    static inline const QString importStarted = QStringLiteral("IMPORT_STARTED");
    static inline const QString localReplacedBackendResetRequired =
        QStringLiteral("LOCAL_REPLACED_BACKEND_RESET_REQUIRED");
    static inline const QString backendResetStarted = QStringLiteral("BACKEND_RESET_STARTED");
    static inline const QString baselineUploading = QStringLiteral("BASELINE_UPLOADING");
    static inline const QString completed = QStringLiteral("COMPLETED");
    static inline const QString failed = QStringLiteral("FAILED");

    bool restoreResetRequired = false;
    QString clientRestoreId;
    QString phase;
    RestoreResetExpectedCounts expectedCounts{};
    std::optional<QString> accountId{};
    std::optional<QString> backupFingerprint{};
    std::optional<QString> backupCreatedAt{};
    std::optional<QString> restoreId{};
    std::optional<QString> syncGenerationId{};
    std::optional<QString> failureReason{};

    // Required, and in a phase other than COMPLETED and FAILED (an unknown phase is active).
    bool isActive() const;
    // Active, and in a phase the restore-reset service can carry on from.
    bool isRunnable() const;
    // Active, and the backup import has not finished replacing the library.
    bool isImportPreparation() const;
    // The account id trimmed; none when nothing is left.
    std::optional<QString> normalizedAccountId() const;

    // Members replaced by these; a member can be replaced but not cleared.
    struct Changes
    {
        std::optional<QString> accountId{};
        std::optional<QString> phase{};
        std::optional<QString> restoreId{};
        std::optional<bool> restoreResetRequired{};
        std::optional<QString> syncGenerationId{};
    };
    RestoreResetMarker copyWith(const Changes& changes) const;

    // Every key, in the declared order, absent values as null.
    nlohmann::ordered_json toJson() const;
    // Compact UTF-8 JSON.
    QByteArray encode() const;
    // Throws RestoreResetMarkerFormatException.
    static RestoreResetMarker fromJson(const nlohmann::ordered_json& value);
    static RestoreResetMarker decode(const QByteArray& text);

    bool operator==(const RestoreResetMarker&) const = default;
};

} // namespace vellora
