/*
 * Checks AttachmentDownloadRunner against a manual clock and a recorded toast callback. Each test
 * stores an attachment under a temporary library, then gives the runner a copy function that
 * usually calls downloadStoredAttachment into a temporary Downloads folder. The runner is expected
 * to show a "Preparing" toast, then either a success toast with the saved path or a failure toast.
 * A copy still running after 8000 ms is reported as failed and leaves no file. StallingGate holds
 * a copy after its first chunk so the deadline and runner destruction can be tested while the copy
 * is still under way.
 */
#include "presentation/screens/workspace_pane/attachment_download_runner.h"

#include "infrastructure/storage/app_storage_layout.h"
#include "support/future_wait.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

struct ShownToast
{
    QString message;
    PromptCopyToastTone tone;
    std::optional<int> durationMs;

    bool operator==(const ShownToast&) const = default;
};

void PrintTo(const ShownToast& toast, std::ostream* out)
{
    *out << toast.message.toStdString() << " (" << int(toast.tone) << ", "
         << toast.durationMs.value_or(-1) << ")";
}

void writeDownloadSource(const QString& path, const QByteArray& bytes)
{
    // Parent folders are created first, since the stored path and "Downloads/..." sit in
    // subfolders that may not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // ASSERT in a void helper only ends this helper; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Waits on the copying thread for something the test does; the guard only keeps a broken
// test from hanging the run.
template<typename Condition>
void blockCopyUntil(Condition condition)
{
    // The loop polls every millisecond, and the 30-second guard only ends the wait; the caller
    // still checks the condition.
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition() && std::chrono::steady_clock::now() < guard)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Passes the copy's chunks on as a slow disk would: after the first chunk it stalls until the
// runner gives up on the copy, and then stops the copy as the runner's own gate would.
class StallingGate final : public AttachmentCopyGate
{
public:
    StallingGate(AttachmentCopyGate& outer, std::atomic<bool>& firstChunkWritten)
        : m_outer(outer)
        , m_firstChunkWritten(firstChunkWritten)
    {}

    void chunkWritten(qint64) override
    {
        // This tells the test that the copy has started writing and now stalls here.
        m_firstChunkWritten = true;
        blockCopyUntil([this] { return m_outer.isCancelled(); });
        // The wait can also end on the guard without a cancel, and then the copy is left to go on.
        if (m_outer.isCancelled())
            cancel();
    }

private:
    AttachmentCopyGate& m_outer;
    std::atomic<bool>& m_firstChunkWritten;
};

class AttachmentDownloadRunnerTest : public ::testing::Test
{
protected:
    AttachmentDownloadRunnerTest()
        : m_layout(m_root.filePath(u"library"_s))
    {}

    PlatformDirectories saveFolders() const
    {
        // Only Downloads is expected to receive files, which savedFiles() lists.
        return {.applicationSupport = {},
                .logs = std::nullopt,
                .downloads = m_saves.filePath(u"Downloads"_s),
                .documents = m_saves.filePath(u"Documents"_s),
                .temporary = m_saves.filePath(u"tmp"_s)};
    }

    Attachment stored(const QString& name, const QByteArray& bytes)
    {
        Attachment attachment;
        attachment.id = name;
        attachment.originalFilename = name;
        attachment.storagePath = u"attachments/ab/ab_"_s + name;
        // The source bytes are written where the layout resolves the storage path, so the copy
        // reads real files.
        writeDownloadSource(m_layout.resolveStoragePath(attachment.storagePath), bytes);
        return attachment;
    }

    std::optional<QString> realCopy(const QString& fileName, const QString& storedPath,
                                    AttachmentCopyGate& gate) const
    {
        return downloadStoredAttachment(fileName, m_layout, storedPath, saveFolders(), &gate);
    }

    std::unique_ptr<AttachmentDownloadRunner> runnerWith(AttachmentDownloadRunner::Copy copy)
    {
        return std::make_unique<AttachmentDownloadRunner>(
            m_clock, std::move(copy),
            [this](const QString& message, PromptCopyToastTone tone,
                   std::optional<int> durationMs) {
                // Toasts are recorded in call order, so each test can compare the full sequence.
                m_toasts.push_back({message, tone, durationMs});
            });
    }

    QStringList savedFiles() const
    {
        // Hidden files are listed too, so a partly written hidden file would also make the folder
        // non-empty.
        return QDir(m_saves.filePath(u"Downloads"_s))
            .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    static ShownToast preparing(const QString& name)
    {
        // Preparing is an info toast lasting 900 ms, while the failure toast carries no duration.
        return {u"Preparing "_s + name + u"…"_s, PromptCopyToastTone::info, 900};
    }
    static ShownToast couldNot(const QString& name)
    {
        return {u"Could not download "_s + name, PromptCopyToastTone::error, std::nullopt};
    }

    test::TempDir m_root;
    test::TempDir m_saves;
    AppStorageLayout m_layout;
    test::ManualClock m_clock;
    std::vector<ShownToast> m_toasts;
};

TEST_F(AttachmentDownloadRunnerTest, ReportsTheSavedPathAfterPreparingOrThatNothingWasSaved)
{
    const Attachment report = stored(u"report.pdf"_s, "%PDF");
    // An existing file under the same name forces the copy onto a new name.
    writeDownloadSource(m_saves.filePath(u"Downloads/report.pdf"_s), "earlier");
    Attachment missing = report;
    missing.originalFilename = u"gone.pdf"_s;
    // Nothing was written at this storage path, so the copy of "gone.pdf" has no source.
    missing.storagePath = u"attachments/ab/ab_gone.pdf"_s;

    auto runner =
        runnerWith([this](const QString& name, const QString& path, AttachmentCopyGate& gate) {
            return realCopy(name, path, gate);
        });
    runner->download(report);
    // The second download starts only after the first has shown both of its toasts, which fixes
    // their order.
    ASSERT_TRUE(test::waitUntil([&] { return m_toasts.size() == 2; }));
    runner->download(missing);
    ASSERT_TRUE(test::waitUntil([&] { return m_toasts.size() == 4; }));

    // A clash on the name is reported under the name the copy got.
    const QString landed = m_saves.filePath(u"Downloads/report (1).pdf"_s);
    EXPECT_EQ(m_toasts, (std::vector<ShownToast>{
                            preparing(u"report.pdf"_s),
                            {u"Downloaded report.pdf\n"_s + landed, PromptCopyToastTone::success,
                             std::nullopt},
                            preparing(u"gone.pdf"_s),
                            couldNot(u"gone.pdf"_s),
                        }));
    EXPECT_EQ(test::readFileBytes(landed), "%PDF");
    // Every download here has settled, so no deadline timer should remain on the clock.
    EXPECT_EQ(m_clock.activeTimerCount(), 0) << "a settled copy keeps no deadline";
}

TEST_F(AttachmentDownloadRunnerTest, ACopyStillRunningAfterEightSecondsIsRemovedAndReported)
{
    // Three chunks, so the copy cannot finish before StallingGate holds it after the first.
    const Attachment big = stored(u"big.bin"_s, QByteArray(attachmentCopyChunkBytes * 3, 'b'));
    std::atomic<bool> firstChunkWritten = false;
    std::atomic<bool> copyReturned = false;
    auto runner =
        runnerWith([&](const QString& name, const QString& path, AttachmentCopyGate& gate) {
            StallingGate stalling(gate, firstChunkWritten);
            const auto saved =
                downloadStoredAttachment(name, m_layout, path, saveFolders(), &stalling);
            copyReturned = true;
            return saved;
        });
    runner->download(big);
    blockCopyUntil([&] { return firstChunkWritten.load(); });
    ASSERT_TRUE(firstChunkWritten);
    // The copy is expected to write under the final name while it runs.
    EXPECT_EQ(savedFiles(), QStringList{u"big.bin"_s}) << "the copy is under way";

    // At 7999 ms only the preparing toast exists; the failure comes at exactly 8000.
    m_clock.advance(7999);
    EXPECT_EQ(m_toasts, std::vector<ShownToast>{preparing(u"big.bin"_s)});
    m_clock.advance(1);
    EXPECT_EQ(m_toasts, (std::vector<ShownToast>{preparing(u"big.bin"_s), couldNot(u"big.bin"_s)}));

    ASSERT_TRUE(test::waitUntil([&] { return copyReturned.load(); }));
    // drainEvents delivers any result the copy thread posted late, so the checks below would catch
    // a late toast or a file left behind.
    test::drainEvents();
    EXPECT_TRUE(savedFiles().isEmpty()) << "nothing lands after it was reported as not saved";
    EXPECT_EQ(m_toasts.size(), 2u);
}

TEST_F(AttachmentDownloadRunnerTest, ACopyThatFinishedBeforeTheDeadlineStandsThoughReportedLater)
{
    const Attachment notes = stored(u"notes.txt"_s, "notes");
    std::atomic<bool> copyReturned = false;
    auto runner =
        runnerWith([&](const QString& name, const QString& path, AttachmentCopyGate& gate) {
            const auto saved = realCopy(name, path, gate);
            copyReturned = true;
            return saved;
        });
    runner->download(notes);
    // The copy is done, but its result has not reached the event loop when time runs out.
    blockCopyUntil([&] { return copyReturned.load(); });
    // At 8000 ms the deadline passes before the finished result is handled, and the success toast
    // must still be the one shown.
    m_clock.advance(8000);
    ASSERT_TRUE(test::waitUntil([&] { return m_toasts.size() == 2; }));
    test::drainEvents();
    const QString landed = m_saves.filePath(u"Downloads/notes.txt"_s);
    EXPECT_EQ(m_toasts, (std::vector<ShownToast>{preparing(u"notes.txt"_s),
                                                 {u"Downloaded notes.txt\n"_s + landed,
                                                  PromptCopyToastTone::success, std::nullopt}}));
    EXPECT_TRUE(QFileInfo::exists(landed));
}

TEST_F(AttachmentDownloadRunnerTest, ARunnerGoneBeforeTheCopyEndsReportsNothingAndLeavesNothing)
{
    const Attachment big = stored(u"big.bin"_s, QByteArray(attachmentCopyChunkBytes * 3, 'b'));
    std::atomic<bool> firstChunkWritten = false;
    auto runner =
        runnerWith([&](const QString& name, const QString& path, AttachmentCopyGate& gate) {
            StallingGate stalling(gate, firstChunkWritten);
            return downloadStoredAttachment(name, m_layout, path, saveFolders(), &stalling);
        });
    // The copy is held on its first chunk while the runner is destroyed.
    runner->download(big);
    blockCopyUntil([&] { return firstChunkWritten.load(); });
    // Destroying the runner must cancel the outer gate, since StallingGate waits only for that.
    runner.reset();
    test::drainEvents();
    // Only the preparing toast from before the reset is kept, with no success or failure after it.
    EXPECT_EQ(m_toasts, std::vector<ShownToast>{preparing(u"big.bin"_s)});
    EXPECT_TRUE(savedFiles().isEmpty());
}

} // namespace
} // namespace vellora
