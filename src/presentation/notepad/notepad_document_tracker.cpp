/*
 * Follows one text controller and keeps the metrics and caret position of its text current. A
 * change that leaves the text equal only refreshes the caret. A text change raises a generation
 * counter and schedules a measurement: a short text is measured on the UI thread in a single
 * queued call per turn, and a large one is passed to the measurer once a restarted timer expires.
 * A finished background result is published only while its generation and text still match the
 * observed ones. Each publish replaces the immutable shared metrics as a whole and then refreshes
 * the caret.
 */
#include "presentation/notepad/notepad_document_tracker.h"

#include "application/services/composer_text_controller.h"
#include "core/utils/clock.h"
#include "core/utils/future_watch.h"
#include "core/utils/worker_thread.h"

#include <QMetaObject>

#include <utility>

namespace vellora {

namespace {

// Measures synchronously on the calling thread.
std::shared_ptr<const NotepadDocumentMetrics> measured(const QString& text)
{
    return std::make_shared<const NotepadDocumentMetrics>(NotepadDocumentMetrics::fromText(text));
}

} // namespace

NotepadDocumentTracker::NotepadDocumentTracker(ComposerTextController& composer, Clock& clock,
                                               Measurer measurer, QObject* parent)
    : QObject(parent)
    , m_measurer(std::move(measurer))
    , m_metricsTimer(clock.createTimer(this, [this] {
        // Takes the pending text and leaves the member empty, measuring it under the generation
        // recorded when it was scheduled.
        measureInBackground(std::exchange(m_pendingLargeText, {}), m_pendingGeneration);
    }))
{
    if (!m_measurer) {
        // The worker thread is created on the first large measurement only.
        m_measurer = [this](const QString& text) {
            if (!m_worker)
                m_worker = std::make_unique<WorkerThread>(QStringLiteral("NotepadDocumentMetrics"));
            // The copy shares the text's buffer read-only; the worker never writes to it.
            return m_worker->submit([text] { return NotepadDocumentMetrics::fromText(text); });
        };
    }
    // Runs last because it uses the timer and the measurer set up above.
    startFollowing(composer);
}

NotepadDocumentTracker::~NotepadDocumentTracker()
{
    // A measurement still running finishes on the worker; its watcher dies with this object.
    if (m_worker)
        m_worker->cancelPending();
}

void NotepadDocumentTracker::setComposer(ComposerTextController& composer)
{
    // Following the same controller again changes nothing and re-measures nothing.
    if (&composer == m_composer)
        return;
    startFollowing(composer);
}

void NotepadDocumentTracker::startFollowing(ComposerTextController& composer)
{
    disconnect(m_composerConnection);
    m_composer = &composer;
    m_composerConnection = connect(&composer, &ComposerTextController::changed, this,
                                   &NotepadDocumentTracker::handleComposerChanged);
    // Any pending large measurement belongs to the previous text, so its timer is stopped.
    m_metricsTimer->stop();
    m_observedText = composer.text();
    if (isLarge(m_observedText)) {
        m_metricsText.clear();
        m_metrics = std::make_shared<const NotepadDocumentMetrics>();
        emit metricsChanged();
        scheduleMetricsUpdate(m_observedText);
    } else {
        m_metricsText = m_observedText;
        m_metrics = measured(m_metricsText);
        emit metricsChanged();
    }
    // Updates the caret without reporting it; the single report follows after the turn.
    updateCaretPosition(false);
    reportCaretAfterTurn();
}

void NotepadDocumentTracker::handleComposerChanged()
{
    if (!m_composer)
        return;
    // Equal text means only the selection moved.
    if (m_composer->text() == m_observedText) {
        updateCaretPosition();
        return;
    }
    m_observedText = m_composer->text();
    // Listeners get the new text while the metrics still describe the old one.
    emit textEdited(m_observedText);
    scheduleMetricsUpdate(m_observedText);
}

void NotepadDocumentTracker::scheduleMetricsUpdate(const QString& text)
{
    // Every text change gets a new generation, so a background result started for an earlier one
    // fails its currency check.
    ++m_generation;
    if (isLarge(text)) {
        m_pendingLargeText = text;
        m_pendingGeneration = m_generation;
        // Each edit restarts the timer, so measurement waits until 70 ms after the last edit.
        m_metricsTimer->start(largeTextDelayMs);
        return;
    }
    // A text that became short drops the pending large measurement.
    m_metricsTimer->stop();
    m_pendingLargeText.clear();
    // Many edits in one turn share one queued measurement.
    if (m_measureScheduled)
        return;
    m_measureScheduled = true;
    QMetaObject::invokeMethod(this, &NotepadDocumentTracker::measureAfterTurn,
                              Qt::QueuedConnection);
}

void NotepadDocumentTracker::measureAfterTurn()
{
    // Cleared first so that an edit arriving after this call queues a new measurement.
    m_measureScheduled = false;
    // A text that grew large meanwhile is measured by its own timer.
    if (isLarge(m_observedText))
        return;
    // When the text matches the one already measured, no new metrics are made and nothing is
    // emitted.
    if (m_observedText != m_metricsText) {
        m_metricsText = m_observedText;
        m_metrics = measured(m_metricsText);
        emit metricsChanged();
    }
    updateCaretPosition();
}

void NotepadDocumentTracker::measureInBackground(const QString& text, quint64 generation)
{
    // The check runs when the future finishes, comparing both the generation and the text captured
    // now.
    const auto isCurrent = [this, text, generation] {
        return m_generation == generation && m_observedText == text;
    };
    whenFinished(
        this, m_measurer(text), [this, text, isCurrent](QFuture<NotepadDocumentMetrics> finished) {
            // A stale result is dropped unpublished.
            if (!isCurrent())
                return;
            // When the future yields no result or throws, the text is measured here on the UI
            // thread instead.
            std::shared_ptr<const NotepadDocumentMetrics> metrics;
            try {
                if (std::optional<NotepadDocumentMetrics> result = resultOf(finished))
                    metrics = std::make_shared<const NotepadDocumentMetrics>(std::move(*result));
            } catch (...) {
                // Measured here instead, below.
            }
            publish(metrics ? metrics : measured(text), text);
        });
}

void NotepadDocumentTracker::publish(std::shared_ptr<const NotepadDocumentMetrics> metrics,
                                     const QString& text)
{
    // Recording the measured text lets measureAfterTurn skip a text it already has metrics for.
    m_metricsText = text;
    m_metrics = std::move(metrics);
    emit metricsChanged();
    updateCaretPosition();
}

void NotepadDocumentTracker::updateCaretPosition(bool notifyParent)
{
    const NotepadCaretPosition position = caretForComposer();
    // An unchanged position emits nothing.
    if (position == m_caretPosition)
        return;
    m_caretPosition = position;
    emit caretPositionChanged();
    if (notifyParent)
        emit caretPositionReported(position);
}

NotepadCaretPosition NotepadDocumentTracker::caretForComposer() const
{
    qsizetype offset = 0;
    if (m_composer && m_composer->selection().isValid())
        offset = m_composer->selection().extentOffset;
    // The published metrics may still be those of an older text: the offset clamps to its end.
    return m_metrics->caretPositionForOffset(offset);
}

void NotepadDocumentTracker::reportCaretAfterTurn()
{
    // Queued, so listeners connected after the constructor or setComposer returns still receive
    // this report.
    QMetaObject::invokeMethod(
        this, [this] { emit caretPositionReported(m_caretPosition); }, Qt::QueuedConnection);
}

} // namespace vellora
