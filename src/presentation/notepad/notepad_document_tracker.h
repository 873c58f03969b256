#pragma once

#include "presentation/notepad/notepad_document_metrics.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace vellora {

class Clock;
class ClockTimer;
class ComposerTextController;
class WorkerThread;

// Keeps the line metrics and the caret position of the edited text current. A short text is
// measured once per event-loop turn however many edits arrive in it; a text of `largeTextLength`
// units or more is measured on a worker `largeTextDelayMs` after the last edit, so typing in a
// large prompt never waits for a measurement. Only a result whose text is still the shown one is
// published.
class NotepadDocumentTracker final : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype largeTextLength = 32'768;
    static constexpr qint64 largeTextDelayMs = 70;

    // Measures a text away from the UI thread; the default runs it on a worker thread of its own.
    using Measurer = std::function<QFuture<NotepadDocumentMetrics>(const QString& text)>;

    NotepadDocumentTracker(ComposerTextController& composer, Clock& clock, Measurer measurer = {},
                           QObject* parent = nullptr);
    ~NotepadDocumentTracker() override;

    const std::shared_ptr<const NotepadDocumentMetrics>& metrics() const { return m_metrics; }
    const NotepadCaretPosition& caretPosition() const { return m_caretPosition; }
    ComposerTextController* composer() const { return m_composer; }

    // Follows another text controller: its text is measured anew (a large one starts empty)
    // and its caret reported after the turn.
    void setComposer(ComposerTextController& composer);

signals:
    void metricsChanged();
    void caretPositionChanged();
    // The caret position for the screen (the bottom bar): on every change and once after the
    // tracker starts or switches controllers.
    void caretPositionReported(const NotepadCaretPosition& position);
    // The user's text changed (not just the selection): the new text.
    void textEdited(const QString& text);

private:
    static bool isLarge(const QString& text) { return text.size() >= largeTextLength; }

    void startFollowing(ComposerTextController& composer);
    void handleComposerChanged();
    void scheduleMetricsUpdate(const QString& text);
    void measureAfterTurn();
    void measureInBackground(const QString& text, quint64 generation);
    void publish(std::shared_ptr<const NotepadDocumentMetrics> metrics, const QString& text);
    void updateCaretPosition(bool notifyParent = true);
    NotepadCaretPosition caretForComposer() const;
    void reportCaretAfterTurn();

    QPointer<ComposerTextController> m_composer;
    QMetaObject::Connection m_composerConnection;
    Measurer m_measurer;
    std::unique_ptr<WorkerThread> m_worker;
    std::unique_ptr<ClockTimer> m_metricsTimer;

    QString m_observedText;
    QString m_metricsText;
    std::shared_ptr<const NotepadDocumentMetrics> m_metrics;
    NotepadCaretPosition m_caretPosition;
    bool m_measureScheduled = false;
    quint64 m_generation = 0;
    // The large text the pending timer measures, with its generation.
    QString m_pendingLargeText;
    quint64 m_pendingGeneration = 0;
};

} // namespace vellora
