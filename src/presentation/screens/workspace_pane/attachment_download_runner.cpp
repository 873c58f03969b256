/*
 * Runs attachment copies on a worker thread and reports each one once. `download` gives each copy
 * a new id and a `Running` record with its name, cancel gate and deadline timer. Whichever comes
 * first settles it: the copy's result, brought back through `whenFinished` to `settle`, or the
 * timer's `giveUp`. Both look the record up by id, so the later of the two finds it gone or
 * already reported and stays quiet.
 */
#include "presentation/screens/workspace_pane/attachment_download_runner.h"

#include "core/utils/future_watch.h"

#include <exception>

namespace vellora {

namespace {

QString couldNotDownload(const QString& fileName)
{
    return QStringLiteral("Could not download ") + fileName;
}

} // namespace

struct AttachmentDownloadRunner::Running
{
    QString fileName;
    std::shared_ptr<AttachmentCopyGate> gate;
    std::unique_ptr<ClockTimer> deadline;
    // Reported as not saved when the time ran out; the copy's own result then goes unsaid.
    bool gaveUp = false;
};

AttachmentDownloadRunner::AttachmentDownloadRunner(Clock& clock, Copy copy, ShowToast showToast,
                                                   QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_copy(std::move(copy))
    , m_showToast(std::move(showToast))
    , m_worker(QStringLiteral("attachment downloads"))
{}

AttachmentDownloadRunner::~AttachmentDownloadRunner()
{
    // The worker joins after this; cancelled copies end at their next chunk.
    for (const auto& [id, running] : m_running)
        running->gate->cancel();
}

void AttachmentDownloadRunner::download(const Attachment& attachment)
{
    // Ids are never reused, so a late result cannot settle a newer download.
    const quint64 id = m_nextId++;
    auto running = std::make_unique<Running>();
    running->fileName = attachment.originalFilename;
    running->gate = std::make_shared<AttachmentCopyGate>();
    running->deadline = m_clock.createTimer(this, [this, id] { giveUp(id); });
    running->deadline->start(timeLimitMs);
    // The worker keeps its own share of the gate, since `settle` may erase the record while the
    // copy still runs.
    const std::shared_ptr<AttachmentCopyGate> gate = running->gate;
    m_running.emplace(id, std::move(running));

    m_showToast(QStringLiteral("Preparing ") + attachment.originalFilename + QStringLiteral("…"),
                PromptCopyToastTone::info, preparingToastMs);
    QFuture<std::optional<QString>> copied =
        m_worker.submit([copy = m_copy, gate, fileName = attachment.originalFilename,
                         storedPath = attachment.storagePath]() -> std::optional<QString> {
            // A gate already cancelled, or no copy function, ends as not saved.
            if (gate->isCancelled() || !copy)
                return std::nullopt;
            return copy(fileName, storedPath, *gate);
        });
    whenFinished(this, copied, [this, id](QFuture<std::optional<QString>> finished) {
        std::optional<QString> saved;
        try {
            // A missing result or an exception from the finished job both count as not saved.
            saved = resultOf(finished).value_or(std::nullopt);
        } catch (const std::exception&) {
            saved = std::nullopt;
        }
        settle(id, saved);
    });
}

void AttachmentDownloadRunner::settle(quint64 id, std::optional<QString> savedPath)
{
    const auto found = m_running.find(id);
    // Absent ids were settled before; nothing more to say.
    if (found == m_running.end())
        return;
    const QString fileName = found->second->fileName;
    const bool reported = found->second->gaveUp;
    // The record goes before the toast; a report the timer already made stops here.
    m_running.erase(found);
    if (reported)
        return;
    if (savedPath) {
        m_showToast(QStringLiteral("Downloaded ") + fileName + u'\n' + *savedPath,
                    PromptCopyToastTone::success, std::nullopt);
    } else {
        m_showToast(couldNotDownload(fileName), PromptCopyToastTone::error, std::nullopt);
    }
}

void AttachmentDownloadRunner::giveUp(quint64 id)
{
    const auto found = m_running.find(id);
    if (found == m_running.end() || found->second->gaveUp)
        return;
    // A copy that finished just now stands: its result is on its way and reports it.
    if (!found->second->gate->cancel())
        return;
    // The record stays so that `settle` still removes it; the flag keeps the copy's late result
    // silent.
    found->second->gaveUp = true;
    m_showToast(couldNotDownload(found->second->fileName), PromptCopyToastTone::error,
                std::nullopt);
}

} // namespace vellora

#include "moc_attachment_download_runner.cpp"
