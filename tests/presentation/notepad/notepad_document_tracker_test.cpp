/*
 * Tests drive NotepadDocumentTracker against a ComposerTextController, a manual clock and a worker
 * the test releases by hand. Small texts are measured on the spot at construction and otherwise
 * once per event-loop turn. Texts of at least largeTextLength units wait largeTextDelayMs after
 * the last edit and then go to the worker. A worker result is shown only if the text is unchanged
 * since it was requested, and a failed job is measured locally instead. Caret reports arrive
 * through caretPositionReported and fresh metrics through metricsChanged.
 */
#include "presentation/notepad/notepad_document_tracker.h"

#include "application/services/composer_text_controller.h"
#include "support/manual_clock.h"

#include <QCoreApplication>
#include <QPromise>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// A worker that measures only when the test releases it.
class HeldWorker
{
public:
    // Each call queues a job with a started promise and hands back its future, so nothing resolves
    // until finishNext or failNext. The lambda captures this, so the worker must outlive every
    // tracker using it.
    NotepadDocumentTracker::Measurer measurer()
    {
        return [this](const QString& text) {
            auto& job = m_jobs.emplace_back();
            job.text = text;
            job.promise = std::make_shared<QPromise<NotepadDocumentMetrics>>();
            job.promise->start();
            return job.promise->future();
        };
    }

    qsizetype pending() const { return qsizetype(m_jobs.size()); }
    const QString& nextText() const { return m_jobs.front().text; }

    void finishNext()
    {
        // Jobs resolve in the order they were queued, and the queue must not be empty here.
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        job.promise->addResult(NotepadDocumentMetrics::fromText(job.text));
        job.promise->finish();
    }

    void failNext()
    {
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // The future ends with this exception instead of a result, which the tracker meets as a
        // failed worker.
        job.promise->setException(std::make_exception_ptr(std::runtime_error("worker died")));
        job.promise->finish();
    }

private:
    struct Job
    {
        QString text;
        std::shared_ptr<QPromise<NotepadDocumentMetrics>> promise;
    };
    std::deque<Job> m_jobs;
};

void runTurn()
{
    // The second pass also handles events posted while the first pass ran.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// `lines` lines of `width` characters each.
QString textOf(qsizetype lines, qsizetype width)
{
    // For 1000 lines of 39 characters the text is 1000 × 39 + 999 breaks = 39,999 units.
    QString line(width, u'x');
    QString text;
    for (qsizetype i = 0; i < lines; ++i)
        text += (i ? u"\n"_s : QString()) + line;
    return text;
}

class NotepadDocumentTrackerTest : public ::testing::Test
{
protected:
    void setText(const QString& text, qsizetype caret = -1)
    {
        // A negative caret puts the collapsed selection at the end of the text.
        composer.setValue({text, TextSelection::collapsed(caret < 0 ? text.size() : caret), {}});
    }

    std::unique_ptr<NotepadDocumentTracker> makeTracker()
    {
        auto made = std::make_unique<NotepadDocumentTracker>(composer, clock, worker.measurer());
        // The spies are attached right after construction. They see reports deferred to the next
        // turn but nothing emitted inside the constructor.
        reported = std::make_unique<QSignalSpy>(made.get(),
                                                &NotepadDocumentTracker::caretPositionReported);
        published =
            std::make_unique<QSignalSpy>(made.get(), &NotepadDocumentTracker::metricsChanged);
        return made;
    }

    NotepadCaretPosition lastReported() const
    {
        // Reads the first argument of the latest report, so at least one report must have been
        // recorded.
        return reported->last().at(0).value<NotepadCaretPosition>();
    }

    ComposerTextController composer;
    test::ManualClock clock;
    HeldWorker worker;
    std::unique_ptr<QSignalSpy> reported;
    std::unique_ptr<QSignalSpy> published;
};

TEST_F(NotepadDocumentTrackerTest, SmallTextIsMeasuredAtOnceAndEditsOncePerTurn)
{
    setText(u"one\ntwo"_s);
    const auto tracker = makeTracker();
    // A small text is measured synchronously during construction, before any turn runs.
    EXPECT_EQ(tracker->metrics()->lines().size(), 2u);
    runTurn();
    ASSERT_EQ(reported->size(), 1);
    EXPECT_EQ(lastReported(), (NotepadCaretPosition{2, 4}));

    setText(u"one\ntwo\nthree"_s);
    setText(u"one\ntwo\nthree\nfour"_s);
    EXPECT_EQ(tracker->metrics()->lines().size(), 2u) << "measured only after the turn";
    runTurn();
    EXPECT_EQ(published->size(), 1) << "two edits in one turn, one measurement";
    EXPECT_EQ(tracker->metrics()->lines().size(), 4u);
    EXPECT_EQ(lastReported(), (NotepadCaretPosition{4, 5}));
    // Small texts never reach the worker.
    EXPECT_EQ(worker.pending(), 0);
}

TEST_F(NotepadDocumentTrackerTest, MovingTheCaretReportsWithoutMeasuring)
{
    setText(u"ab\n\tcd"_s);
    const auto tracker = makeTracker();
    runTurn();
    published->clear();
    composer.moveCaretTo(5);
    EXPECT_EQ(lastReported(), (NotepadCaretPosition{2, 3}));
    runTurn();
    EXPECT_EQ(published->size(), 0);
}

TEST_F(NotepadDocumentTrackerTest, LargeTextShowsOneLineUntilTheWorkerMeasuredIt)
{
    const QString large = textOf(1000, 39); // 39,999 units
    // 39,999 units reaches the threshold, so this text takes the delayed worker path.
    ASSERT_GE(large.size(), NotepadDocumentTracker::largeTextLength);
    setText(large, 45);
    const auto tracker = makeTracker();
    runTurn();
    EXPECT_EQ(tracker->metrics()->lines().size(), 1u);
    EXPECT_EQ(lastReported().text(), u"Line 1, Column 1"_s);
    EXPECT_EQ(tracker->caretPosition(), (NotepadCaretPosition{1, 1}))
        << "the caret clamps to the empty metrics";

    // Nothing is requested until the full delay has passed since the last edit.
    clock.advance(NotepadDocumentTracker::largeTextDelayMs - 1);
    EXPECT_EQ(worker.pending(), 0);
    clock.advance(1);
    ASSERT_EQ(worker.pending(), 1);
    EXPECT_EQ(tracker->metrics()->lines().size(), 1u) << "the worker has not answered";

    worker.finishNext();
    runTurn();
    EXPECT_EQ(tracker->metrics()->lines().size(), 1000u);
    EXPECT_EQ(lastReported(), (NotepadCaretPosition{2, 6}));
}

TEST_F(NotepadDocumentTrackerTest, TypingPostponesTheLargeMeasurement)
{
    const QString large = textOf(1000, 39);
    setText(large);
    const auto tracker = makeTracker();
    // Each keystroke 50 ms after the last restarts the delay, so no job is requested while typing.
    // Seventy milliseconds after the last key, one job carries all five keys.
    for (int key = 0; key < 5; ++key) {
        clock.advance(50);
        setText(composer.text() + u"k"_s);
    }
    EXPECT_EQ(worker.pending(), 0);
    clock.advance(70);
    ASSERT_EQ(worker.pending(), 1);
    EXPECT_EQ(worker.nextText(), large + u"kkkkk"_s);
}

TEST_F(NotepadDocumentTrackerTest, CrossingTheLimitSwitchesPaths)
{
    // One unit under largeTextLength is the largest text measured on the spot, and adding a break
    // reaches the threshold.
    const QString limit(NotepadDocumentTracker::largeTextLength - 1, u'x');
    setText(limit);
    const auto tracker = makeTracker();
    EXPECT_EQ(tracker->metrics()->maxLineWidth(), limit.size()) << "32,767 is measured at once";

    setText(limit + u"\n"_s);
    runTurn();
    EXPECT_EQ(tracker->metrics()->lines().size(), 1u) << "32,768 waits for the worker";
    clock.advance(70);
    EXPECT_EQ(worker.pending(), 1);

    setText(limit.left(10) + u"\n"_s);
    runTurn();
    EXPECT_EQ(tracker->metrics()->lines().size(), 2u) << "shrinking measures after the turn";
    EXPECT_EQ(tracker->metrics()->maxLineWidth(), 10);

    // The job for the longer text still resolves, but the text has changed since it was requested,
    // so its metrics must not replace the newer ones.
    worker.finishNext();
    runTurn();
    EXPECT_EQ(tracker->metrics()->maxLineWidth(), 10) << "the overtaken result is dropped";
}

TEST_F(NotepadDocumentTrackerTest, AResultForAnEditedTextIsNeverShown)
{
    setText(textOf(1000, 39));
    const auto tracker = makeTracker();
    clock.advance(70);
    ASSERT_EQ(worker.pending(), 1);
    // Editing after the job was queued makes its result stale, even though the worker answers
    // afterwards. The edit also restarts the delay, so a second job follows.
    setText(composer.text() + u"\nmore"_s);
    worker.finishNext();
    runTurn();
    EXPECT_EQ(tracker->metrics()->lines().size(), 1u);

    clock.advance(70);
    worker.finishNext();
    runTurn();
    EXPECT_EQ(tracker->metrics()->lines().size(), 1001u);
}

TEST_F(NotepadDocumentTrackerTest, AFailedWorkerIsMeasuredHere)
{
    setText(textOf(1000, 39));
    const auto tracker = makeTracker();
    clock.advance(70);
    // The failed job is measured on the tracker's side instead, giving all 1000 lines after the
    // turn.
    worker.failNext();
    runTurn();
    EXPECT_EQ(tracker->metrics()->lines().size(), 1000u);
}

TEST_F(NotepadDocumentTrackerTest, TheOwnWorkerMeasuresALargeText)
{
    setText(textOf(2000, 39));
    // Without a measurer the tracker uses its own worker. wait() spins the event loop until
    // metricsChanged fires or its timeout ends.
    NotepadDocumentTracker tracker(composer, clock);
    QSignalSpy measuredSpy(&tracker, &NotepadDocumentTracker::metricsChanged);
    clock.advance(70);
    ASSERT_TRUE(measuredSpy.wait());
    EXPECT_EQ(tracker.metrics()->lines().size(), 2000u);
}

TEST_F(NotepadDocumentTrackerTest, AnotherComposerIsMeasuredAndReportedAfterTheTurn)
{
    setText(u"a\nb\nc"_s);
    const auto tracker = makeTracker();
    runTurn();
    reported->clear();

    ComposerTextController other;
    other.setValue({u"x"_s, TextSelection::collapsed(0), {}});
    // Switching composers measures the new text at once, but its caret report waits for the next
    // turn.
    tracker->setComposer(other);
    EXPECT_EQ(tracker->metrics()->lines().size(), 1u);
    EXPECT_EQ(reported->size(), 0) << "the report waits for the turn";
    runTurn();
    ASSERT_EQ(reported->size(), 1);
    EXPECT_EQ(lastReported(), (NotepadCaretPosition{1, 1}));

    // setText still edits the fixture's composer, which the tracker no longer follows.
    setText(u"old composer"_s);
    runTurn();
    EXPECT_EQ(tracker->metrics()->lines().size(), 1u) << "the old composer is not followed";
}

} // namespace
} // namespace vellora
