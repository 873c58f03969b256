#pragma once

#include "core/logging/app_log_sink.h"
#include "core/logging/app_logger.h"

#include <QFuture>

#include <memory>
#include <mutex>
#include <vector>

namespace vellora::test {

// Keeps every entry written to it (from the logger's writer thread).
class RecordingLogSink final : public AppLogSink
{
public:
    QFuture<void> write(const AppLogEntry& entry) override
    {
        const std::lock_guard lock(m_mutex);
        m_entries.push_back(entry);
        return QtFuture::makeReadyFuture();
    }
    QFuture<void> flush() override { return QtFuture::makeReadyFuture(); }
    QFuture<void> close() override { return QtFuture::makeReadyFuture(); }

    std::vector<AppLogEntry> entries() const
    {
        const std::lock_guard lock(m_mutex);
        return m_entries;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<AppLogEntry> m_entries;
};

// A logger writing into a RecordingLogSink; entries() waits for what was logged so far.
class RecordingLogger
{
public:
    RecordingLogger()
        : m_sink(std::make_shared<RecordingLogSink>())
        , m_logger([sink = m_sink] { return sink; }, [](const QString&) {})
    {
        m_logger.initialize().waitForFinished();
    }

    AppLogger& logger() { return m_logger; }

    // The entries after "app logger initialized".
    std::vector<AppLogEntry> entries()
    {
        m_logger.flush().waitForFinished();
        auto all = m_sink->entries();
        std::erase_if(all, [](const AppLogEntry& entry) {
            return entry.message == u"app logger initialized";
        });
        return all;
    }

private:
    std::shared_ptr<RecordingLogSink> m_sink;
    AppLogger m_logger;
};

} // namespace vellora::test
