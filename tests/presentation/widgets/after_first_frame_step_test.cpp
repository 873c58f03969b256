/*
 * Fixes when AfterFirstFrameStep runs the callback it is given for a widget. It must run once
 * after a paint of that widget, or earlier, before a key or mouse press reaches any widget; at
 * once when the window is not shown; and never once the step object is gone. Observed filters a
 * widget's events to count paints and to note whether the callback had run when the first user
 * input arrived. The fixture's makeStep callback records the run count, the paint count at that
 * moment and the ran flag that Observed reads by reference.
 */
#include "presentation/widgets/after_first_frame_step.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vellora {
namespace {

// Counts the paints of a widget and what the step had done when each input reached it.
class Observed : public QObject
{
public:
    // Holds a reference to the fixture's ran flag, so the fixture must outlive this filter; each
    // test builds it inside the fixture's lifetime.
    explicit Observed(QWidget& widget, const bool& stepRan)
        : m_stepRan(stepRan)
    {
        widget.installEventFilter(this);
    }

    int paints = 0;
    // Empty until the first input arrives; later inputs keep the first reading.
    std::optional<bool> ranWhenInputArrived;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        else if (BeforeInputTrigger::isUserInput(event->type()) && !ranWhenInputArrived)
            ranWhenInputArrived = m_stepRan;
        // Returning false lets every event go on to the widget, so watching changes nothing the
        // widget does.
        return false;
    }

private:
    const bool& m_stepRan;
};

class AfterFirstFrameStepTest : public ::testing::Test
{
protected:
    AfterFirstFrameStepTest()
    {
        auto* layout = new QVBoxLayout(&m_window);
        m_inside = new QWidget;
        layout->addWidget(m_inside);
        m_window.resize(200, 120);
        m_elsewhere.resize(50, 50);
    }

    std::unique_ptr<AfterFirstFrameStep> makeStep(QWidget& frameOf)
    {
        // paintsWhenRun stays -1 when no Observed is attached, telling a run without paint
        // counting apart from one with zero paints.
        return std::make_unique<AfterFirstFrameStep>(frameOf, [this] {
            ++runs;
            paintsWhenRun = m_paints ? m_paints->paints : -1;
            ran = true;
        });
    }

    QWidget m_window;
    QWidget* m_inside = nullptr;
    QWidget m_elsewhere;
    // Set only by tests that count paints; null otherwise.
    Observed* m_paints = nullptr;
    int runs = 0;
    int paintsWhenRun = -1;
    bool ran = false;
};

TEST_F(AfterFirstFrameStepTest, RunsOnceAfterTheFirstFrameThatPaintsInsideIt)
{
    Observed paints(*m_inside, ran);
    m_paints = &paints;
    m_window.show();
    // The step is made right after show() and before events are processed, so at this point the
    // test expects it still waiting.
    const auto step = makeStep(*m_inside);
    EXPECT_EQ(runs, 0) << "nothing painted yet";

    ASSERT_TRUE(QTest::qWaitFor([&] { return runs > 0; }));
    EXPECT_GE(paintsWhenRun, 1) << "ran before the frame";
    // A further paint and event pass must not run the callback a second time.
    m_inside->repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(step->hasRun());
}

struct EarlyInputCase
{
    const char* name;
    std::function<std::unique_ptr<QEvent>()> make;
};

// gtest uses this to print a failing parameter by its case name.
void PrintTo(const EarlyInputCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

class AfterFirstFrameEarlyInputTest : public AfterFirstFrameStepTest,
                                      public ::testing::WithParamInterface<EarlyInputCase>
{};

// Input anywhere before the frame finds the step done.
TEST_P(AfterFirstFrameEarlyInputTest, RunsBeforeTheInputReachesAnyWidget)
{
    // The input goes to m_elsewhere, a separate top-level widget, so the step must react to input
    // on any widget, not only on the one it watches.
    Observed receiver(m_elsewhere, ran);
    m_window.show();
    const auto step = makeStep(*m_inside);
    const std::unique_ptr<QEvent> input = GetParam().make();
    // sendEvent delivers at once, so the callback must already have run when Observed's filter
    // sees the event.
    QApplication::sendEvent(&m_elsewhere, input.get());
    EXPECT_EQ(receiver.ranWhenInputArrived, true);
    EXPECT_EQ(runs, 1);

    // After the window is exposed and painted, runs must still be 1.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1) << "the frame after it runs nothing again";
}

INSTANTIATE_TEST_SUITE_P(Cases, AfterFirstFrameEarlyInputTest,
                         ::testing::Values(EarlyInputCase{"key",
                                                          [] {
                                                              return std::make_unique<QKeyEvent>(
                                                                  QEvent::KeyPress, Qt::Key_A,
                                                                  Qt::NoModifier,
                                                                  QStringLiteral("a"));
                                                          }},
                                           EarlyInputCase{"mousePress", [] {
                                                              return std::make_unique<QMouseEvent>(
                                                                  QEvent::MouseButtonPress,
                                                                  QPointF(2, 2), QPointF(2, 2),
                                                                  Qt::LeftButton, Qt::LeftButton,
                                                                  Qt::NoModifier);
                                                          }}));

TEST_F(AfterFirstFrameStepTest, PaintsOutsideItAndPassiveEventsLeaveItWaiting)
{
    // The window paints around it, never inside it.
    m_inside->hide();
    m_window.show();
    const auto step = makeStep(*m_inside);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    // Paints of the window around the hidden widget, paints of another top-level widget and an
    // Enter event are neither input nor a paint inside the watched widget, so runs stays 0.
    m_window.repaint();
    m_elsewhere.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_elsewhere));
    m_elsewhere.repaint();
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&m_elsewhere, &enter);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);
}

TEST_F(AfterFirstFrameStepTest, RunsAtOnceInAWindowNotShown)
{
    // m_window is never shown, so no frame will come and the callback runs within the constructor.
    const auto step = makeStep(*m_inside);
    EXPECT_EQ(runs, 1);
}

TEST_F(AfterFirstFrameStepTest, GoneBeforeItsTurnRunsNothing)
{
    m_window.show();
    auto step = makeStep(*m_inside);
    m_window.repaint();
    // The step is destroyed after a paint request but before events are processed; neither that
    // paint nor a later key press may run the callback.
    step.reset();
    QCoreApplication::processEvents();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&m_elsewhere, &key);
    EXPECT_EQ(runs, 0);
}

} // namespace
} // namespace vellora
