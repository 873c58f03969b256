#pragma once

#include <QObject>

class QWidget;

namespace vellora {

// For start-up measurements and the end-to-end test: once a watched widget has painted its
// first frame, prints `reportLine` on standard output and ends the event loop with
// exit code 0. The program turns it on only when the environment variable
// VELLORA_EXIT_AFTER_FIRST_FRAME is set to a non-empty value.
class FirstFrameReport final : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* reportLine = "vellora: first frame shown";

    static bool requestedByEnvironment();

    explicit FirstFrameReport(QObject* parent = nullptr);

    // The report follows the first paint of `widget` (it must outlive the report or the paint);
    // later calls, and paints after the first, add nothing.
    void watch(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void report();

    bool m_painted = false;
};

} // namespace vellora
