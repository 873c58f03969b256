#pragma once

#include "presentation/widgets/before_input_trigger.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace vellora {

// Runs a step once, after the first frame that paints `frameOf` (or a widget inside it) has
// gone out, or at once before the first input (see BeforeInputTrigger), whichever comes first.
// It runs at once with an assistive technology listening (one reads what is shown any time) and
// when the widget's window is not shown (no frame is coming).
// Destroying it first runs nothing.
class AfterFirstFrameStep final : public QObject
{
public:
    AfterFirstFrameStep(QWidget& frameOf, std::function<void()> step);
    ~AfterFirstFrameStep() override;

    AfterFirstFrameStep(const AfterFirstFrameStep&) = delete;
    AfterFirstFrameStep& operator=(const AfterFirstFrameStep&) = delete;

    bool hasRun() const { return m_ran; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void run();
    void stopWatching();

    QPointer<QWidget> m_frameOf;
    std::function<void()> m_step;
    BeforeInputTrigger m_beforeInput;
    bool m_watching = false;
    bool m_ran = false;
};

} // namespace vellora
