#pragma once

#include "application/services/prompt_copy_toast.h"
#include "core/utils/clock.h"
#include "core/utils/worker_thread.h"
#include "domain/models/rows/attachment.h"
#include "infrastructure/media/attachment_download.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace vellora {

// Saves copies of attachments to the user's folders off the UI thread and tells the user how
// each went: "Preparing …" first, then where the copy landed or that it could not be saved. A
// copy gets eight seconds; one still running then is cancelled (what it wrote is removed) and
// reported as not saved, so the report is never contradicted by a file that lands later.
class AttachmentDownloadRunner final : public QObject
{
    Q_OBJECT

public:
    static constexpr int preparingToastMs = 900;
    static constexpr qint64 timeLimitMs = 8000;

    // Copies the stored file (original file name, stored path) under the gate; runs on the
    // runner's worker thread. The path of the copy, or none.
    using Copy = std::function<std::optional<QString>(
        const QString& fileName, const QString& storedPath, AttachmentCopyGate& gate)>;
    // Shows a toast; a duration of none is the usual one.
    using ShowToast = std::function<void(const QString& message, PromptCopyToastTone tone,
                                         std::optional<int> durationMs)>;

    AttachmentDownloadRunner(Clock& clock, Copy copy, ShowToast showToast,
                             QObject* parent = nullptr);
    // Cancels the copies still running; none of them is reported.
    ~AttachmentDownloadRunner() override;

    void download(const Attachment& attachment);

private:
    struct Running;

    void settle(quint64 id, std::optional<QString> savedPath);
    void giveUp(quint64 id);

    Clock& m_clock;
    Copy m_copy;
    ShowToast m_showToast;
    std::map<quint64, std::unique_ptr<Running>> m_running;
    quint64 m_nextId = 0;
    // Last, so that it finishes its jobs while the rest still exists.
    WorkerThread m_worker;
};

} // namespace vellora
