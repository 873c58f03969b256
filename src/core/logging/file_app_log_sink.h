#pragma once

#include "core/logging/app_log_sink.h"
#include "core/utils/worker_thread.h"

#include <QFuture>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

namespace vellora {

// Appends each entry as one UTF-8 line to a log file, on a single background writer so that
// appends run one after another in call order. Before an append that would make the file
// larger than 1 MiB, the file is rotated into up to three numbered archives. No file stays
// open between appends.
class FileAppLogSink final : public AppLogSink
{
public:
    static constexpr qint64 maxFileBytes = 1'048'576;
    static constexpr int archiveCount = 3;

    explicit FileAppLogSink(QString filePath);
    ~FileAppLogSink() override;

    const QString& filePath() const { return m_filePath; }

    // Formats and encodes the entry now and queues its append; fails with the append.
    QFuture<void> write(const AppLogEntry& entry) override;
    // Both return the last queued append: they complete when it has finished.
    QFuture<void> flush() override;
    QFuture<void> close() override;

    // The file's path with ".n" before its extension (vellora.log -> vellora.2.log), or at the
    // end of a path without one.
    static QString archivePath(const QString& filePath, int number);

private:
    QString m_filePath;
    std::mutex m_mutex;
    QFuture<void> m_writeChain;
    // Declared last: destroyed first, it finishes the queued appends.
    WorkerThread m_writer{QStringLiteral("vellora-log-writer")};
};

// The per-user application-support directory joined with "logs"; absent when the platform
// has none.
std::optional<QString> defaultAppLogDirectoryPath();

// A file sink for "vellora.log" in the directory, created with its parents first; no sink for
// an absent directory. Throws std::runtime_error when the directory cannot be created.
std::shared_ptr<AppLogSink>
createDefaultAppLogFileSink(const std::optional<QString>& directory = defaultAppLogDirectoryPath());

} // namespace vellora
